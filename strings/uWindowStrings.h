/*
 * Declares the main window's fixed messages and builds the first-start welcome text from the
 * shared string table. The option and group names the welcome text quotes therefore follow those
 * tables.
 */
#pragma once
// Texts of the main window: the welcome box, refusals of the path box and of the export dialog.
#include <string>

#include "strings/uStrings.h"

namespace QXStrings {

inline constexpr const char* SInvalidPathChars = "Invalid characters in file name";
inline constexpr const char* SFileNameIsWorkingFile = "File name can't match a name of working file.";
// Templates with "%s" are filled through Format, which takes one argument per placeholder in
// order.
inline constexpr const char* SReplaceFile = "%s already exists.\nDo you want to replace it?";
inline constexpr const char* SEnabledOption = "Enabled '%s' option";
inline constexpr const char* SStepByStepScan = "Step-by-Step Scan";

// The welcome box of the first start: six paragraphs, each after an empty line.
inline std::string WelcomeText() {
    // Adjacent literals are merged at compile time, and each Format result joins the text through
    // operator+ on std::string. The two placeholders of the second Format take SOptionNames[8] and
    // SOptionGroupNames[1], which read 'Printable Instead of Ranges' and 'Scan Options'.
    return "Greetings, young (and none too) localizers!\n\n"
           "I'm glad you've taken an interest in this tool. I tried to make it as functional as possible. "
           "It resulted in abundance of options which frighten many what prevents from fully appreciate the utility.\n\n" +
           Format("I want to give you a word of advice, before you start, be sure to adjust the character ranges to "
                  "those with which you will work. I understand that it is impossible to know in advance about all "
                  "the characters, so I added the '%s' function, it should help you.",
                  {SStepByStepScan}) +
           "\n\n" +
           Format("If such manipulations seem complicated to you, you can use the '%s' ('%s') option. But keep in "
                  "mind that this can lead to erroneous results.",
                  {SOptionNames[8], SOptionGroupNames[1]}) +
           "\n\n"
           "Remember that with the proper combination of options and filters you can achieve acceptable to work "
           "results. If you have any troubles or questions, I am always ready to help.\n\n"
           "Good luck and have fun with translations! =)";
}

} // namespace QXStrings
