// Keyboard input of a thread: keys become key messages for the focus when the thread takes them, Alt
// makes them system keys, the key state follows what was taken, disabled windows get nothing.
#include "host/window/tests/WindowTestSupport.h"

#include "host/window/KeyInput.h"
#include "host/window/KeyState.h"

#include <cstdint>

namespace host::windowtest {
namespace {

using KeyInput = WindowTest;

// One key going down or up. A case lists them in typing order and feeds them to QueueKeyInput one
// by one.
struct Key {
    UINT vk;
    bool down;
};
// The parts of a key message the tests compare. The defaulted equality lets EXPECT_EQ compare
// whole vectors, so a missing, extra or reordered message fails too.
struct Taken {
    UINT message;
    WPARAM vk;
    bool alt; // lParam bit 29
    bool up;  // lParam bit 31
    bool operator==(const Taken&) const = default;
};

// Takes every key message waiting (each taken is dispatched nowhere: only its form matters here).
std::vector<Taken> TakeKeys() {
    std::vector<Taken> taken;
    MSG msg;
    // The null window takes keys for whichever window of the thread they go to, and the loop ends
    // once no key message is left.
    while (PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
        auto bits = static_cast<std::uint32_t>(msg.lParam);
        // Character messages lie between WM_KEYFIRST and WM_KEYLAST as well, so they are removed
        // from the queue but left out of the result.
        if (msg.message != WM_CHAR && msg.message != WM_SYSCHAR)
            taken.push_back({msg.message, msg.wParam, (bits & (1u << 29)) != 0, (bits & (1u << 31)) != 0});
    }
    return taken;
}

TEST_F(KeyInput, KeysBecomeKeyMessagesAndAltMakesThemSystemKeys) {
    constexpr UINT F10 = 0x79;
    // Each case releases every key it presses, because the key state carries over to the next one.
    // Alt held with Ctrl still sets bit 29 but leaves the message a plain WM_KEYDOWN, while F10 is
    // a system key with that bit clear.
    const struct {
        const char* what;
        std::vector<Key> keys;
        std::vector<Taken> taken;
    } cases[] = {
        {"a plain key",
         {{'A', true}, {'A', false}},
         {{WM_KEYDOWN, 'A', false, false}, {WM_KEYUP, 'A', false, true}}},
        {"Alt+Space",
         {{VK_MENU, true}, {VK_SPACE, true}, {VK_SPACE, false}, {VK_MENU, false}},
         {{WM_SYSKEYDOWN, VK_MENU, true, false},
          {WM_SYSKEYDOWN, VK_SPACE, true, false},
          {WM_SYSKEYUP, VK_SPACE, true, true},
          {WM_SYSKEYUP, VK_MENU, true, true}}},
        {"Ctrl+Alt is no system key",
         {{VK_CONTROL, true},
          {VK_MENU, true},
          {'E', true},
          {'E', false},
          {VK_MENU, false},
          {VK_CONTROL, false}},
         {{WM_KEYDOWN, VK_CONTROL, false, false},
          {WM_KEYDOWN, VK_MENU, true, false},
          {WM_KEYDOWN, 'E', true, false},
          {WM_KEYUP, 'E', true, true},
          {WM_KEYUP, VK_MENU, true, true},
          {WM_KEYUP, VK_CONTROL, false, true}}},
        {"F10 alone",
         {{F10, true}, {F10, false}},
         {{WM_SYSKEYDOWN, F10, false, false}, {WM_SYSKEYUP, F10, false, true}}},
    };
    HWND w = Make();
    SetFocus(w);
    for (const auto& c : cases) {
        // All keys of a case are queued before one is taken, so the Alt bit of a message has to
        // come from the keys ahead of it in the queue.
        for (const auto& k : c.keys)
            ASSERT_TRUE(QueueKeyInput(w, k.vk, k.down)) << c.what;
        EXPECT_EQ(TakeKeys(), c.taken) << c.what;
    }
}

TEST_F(KeyInput, EachKeyGoesToTheFocusTheKeysBeforeItLeftAndTheKeyStateFollowsWhatWasTaken) {
    HWND first = Make();
    HWND child = Make(WS_CHILD | WS_VISIBLE, first, 7);
    SetFocus(first);
    QueueKeyInput(first, VK_MENU, true);
    QueueKeyInput(first, 'X', true);
    // GetKeyState answers a SHORT whose top bit means down: negative is down, 0 or 1 (the toggle
    // bit) is up.
    EXPECT_GE(GetKeyState(VK_MENU), 0); // not taken yet
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, first);
    EXPECT_LT(GetKeyState(VK_MENU), 0);
    // X was queued while the first window had the focus; moving the focus before X is taken shows
    // that its target is chosen at taking.
    SetFocus(child);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, child);
    EXPECT_EQ(msg.message, WM_SYSKEYDOWN);
    // The character of a system key comes from TranslateMessage, as WM_SYSCHAR with the Alt bit.
    TranslateMessage(&msg);
    MSG character;
    ASSERT_TRUE(PeekMessageA(&character, nullptr, WM_SYSCHAR, WM_SYSCHAR, PM_REMOVE));
    // Lower case, since Shift is not down; the key message itself carries the virtual key 'X'.
    EXPECT_EQ(character.wParam, static_cast<WPARAM>('x'));
    EXPECT_TRUE(static_cast<std::uint32_t>(character.lParam) & (1u << 29));
    QueueKeyInput(first, 'X', false);
    QueueKeyInput(first, VK_MENU, false);
    // The releases count only once they are taken, so the queue is emptied before the state is
    // read again.
    TakeKeys();
    EXPECT_GE(GetKeyState(VK_MENU), 0);
}

TEST_F(KeyInput, WithoutFocusTheActiveWindowGetsSystemKeysAndDisabledWindowsNone) {
    HWND w = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetActiveWindow(w);
    SetFocus(nullptr);
    QueueKeyInput(w, 'A', true);
    // The system form comes from the missing focus, not from Alt, and the clear bit 29 lets the
    // receiver tell the two apart.
    EXPECT_EQ(TakeKeys(), (std::vector<Taken>{{WM_SYSKEYDOWN, 'A', false, false}}));
    // A control of a disabled window takes nothing: the keys are dropped, not kept for later.
    HWND child = Make(WS_CHILD | WS_VISIBLE, w, 3);
    SetFocus(child);
    // The disabled window is the parent, not the focus itself.
    EnableWindow(w, FALSE);
    QueueKeyInput(w, 'B', true);
    EXPECT_TRUE(TakeKeys().empty());
    EnableWindow(w, TRUE);
    // Taking again after enabling tells a dropped key from one that was only held back.
    EXPECT_TRUE(TakeKeys().empty());
}

TEST_F(KeyInput, AltF4ClosesAsTheSystemMenusCloseDoesUnlessThatIsGreyed) {
    for (BOOL closeEnabled : {TRUE, FALSE}) {
        HWND w = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        SetCloseEnabled(w, closeEnabled);
        Journal::Instance().Take();
        // The key goes straight to the default handling, so no focus or queued input is involved;
        // bit 29 says Alt is down.
        DefWindowProcA(w, WM_SYSKEYDOWN, VK_F4, static_cast<LPARAM>(1u << 29));
        MSG msg;
        // The message is read only if the peek filled it. With Close greyed, no WM_SYSCOMMAND may
        // be waiting, or at least none with SC_CLOSE.
        bool closing =
            PeekMessageA(&msg, w, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE) && msg.wParam == SC_CLOSE;
        EXPECT_EQ(closing, closeEnabled != FALSE);
        EXPECT_EQ(IsCloseEnabled(w), closeEnabled);
        DestroyWindow(w);
    }
}

} // namespace
} // namespace host::windowtest
