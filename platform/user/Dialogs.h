#pragma once
// Message boxes and the open and save dialogs, with the hooks through which tests see and answer them.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "win32_user.h"

namespace platform::user {

struct MessageBoxRequest {
    HWND owner = nullptr;
    std::string text;    // Windows-1252, as passed
    std::string caption; // "Error" when none was passed
    UINT type = 0;
};

// Every message box is recorded (the most recent 100); a handler, when set, answers them instead of the
// desktop. Without a handler the headless backend answers with the first button (IDOK for MB_OK).
void SetMessageBoxHandler(std::function<int(const MessageBoxRequest&)> handler);
std::vector<MessageBoxRequest> TakeMessageBoxes();

struct FileDialogRequest {
    bool save = false;
    std::string title;
    std::string folder;                // the start folder, as given (current directory when none)
    std::vector<std::string> patterns; // of the chosen filter, e.g. {"*.boz"}
    std::string initialName;
    std::vector<std::string> files; // what the dialog lists: files of the folder matching the patterns
};

// A handler answers the open and save dialogs instead of the dialog window: a name (relative to the start
// folder, or a full path) or nothing for Cancel.
void SetFileDialogHandler(std::function<std::optional<std::string>(const FileDialogRequest&)> handler);

} // namespace platform::user
