// Printing one status sheet: the printer's device mode with the driver's private settings, the page
// template played into the page, the items written over it.
#pragma once

#include "sheet/SheetSettings.h"

// Template names (resource type "RC_EMF") in the program: model 106 has a template of its own, which
// this program does not carry.
inline constexpr host::WORD kTemplateOfModel106 = 200;
inline constexpr host::WORD kTemplateOfOtherModels = 201;
inline constexpr host::WORD kModelWithOwnTemplate = 106;

// Prints the sheet the settings describe. Answers true when a page was handed to the spooler; false
// when the printer, its device mode, the template or the document failed (StartDocA's failure also
// shows the message box "StartDoc() Error Return\n" / "Error"). Everything acquired is released.
bool PrintStatusSheet(host::HINSTANCE program, const SheetSettings& settings);
