// The standard calling convention of Windows interfaces: the callee removes its arguments.
#pragma once

// On i386 this is GCC's stdcall; on other architectures there is one convention, as on 64-bit Windows.
// Every function handed across a module boundary (exports, DllMain, callbacks) is declared with it.
#if defined(__i386__)
#define WINAPI __attribute__((stdcall))
#else
#define WINAPI
#endif

#ifndef CALLBACK
#define CALLBACK WINAPI
#endif
#ifndef APIENTRY
#define APIENTRY WINAPI
#endif
