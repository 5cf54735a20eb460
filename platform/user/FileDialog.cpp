// GetOpenFileNameA and GetSaveFileNameA as the layer's own small modal dialog: the files of the start folder
// that match the chosen filter, a name field, OK and Cancel. Tests may answer through a handler instead.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "user/Dialogs.h"
#include "user/WindowManager.h"
#include "win32_kernel.h"

namespace platform::user {
namespace {

// Registered once, on the first dialog that RunDialog opens.
constexpr const char* kClassName = "QuelvarFileDialog";
// The client size and, below, the layout in client coordinates: the file list on top, the name
// field under it, the two buttons at the bottom right.
constexpr int kClientWidth = 420;
constexpr int kClientHeight = 310;
constexpr int kRowHeight = 18;
constexpr RECT kList{10, 30, 410, 226};
constexpr RECT kName{90, 236, 410, 258};
constexpr RECT kOk{230, 270, 315, 298};
constexpr RECT kCancel{325, 270, 410, 298};

std::function<std::optional<std::string>(const FileDialogRequest&)>& Handler()
{
    // Allocated once and never deleted, so it stays usable while the program exits; an empty
    // function means no handler.
    static auto* handler = new std::function<std::optional<std::string>(const FileDialogRequest&)>;
    return *handler;
}

DWORD& LastError()
{
    // The value CommDlgExtendedError reports; each FileDialog call sets it to 0 first.
    static DWORD error = 0;
    return error;
}

// Lives on RunDialog's stack and reaches the procedure through lpCreateParams; selected is -1 for
// none, firstRow is the file shown in the top row, done ends the loop and only Choose sets chosen.
struct DialogState {
    const FileDialogRequest* request = nullptr;
    DWORD flags = 0;
    std::string name;
    int selected = -1;
    int firstRow = 0;
    bool done = false;
    bool chosen = false;
    HFONT font = nullptr;
};

// nFilterIndex counts from 1 and 0 is taken as 1; the filter "Saves\0*.boz;*.bak\0All\0*.*\0\0"
// with index 1 gives {"*.boz", "*.bak"}.
std::vector<std::string> Patterns(const char* filter, DWORD index)
{
    std::vector<std::string> patterns;
    if (!filter) return {"*.*"};
    // Pairs of zero-terminated strings, the list ended by an empty one.
    std::vector<std::string> items;
    for (const char* p = filter; *p; p += std::strlen(p) + 1)
        items.emplace_back(p);
    const size_t pair = index >= 1 ? index - 1 : 0;
    // An index past the last pair falls back to the first pair's pattern text as one entry, or to
    // "*.*" when no pair exists.
    if (pair * 2 + 1 >= items.size())
        return items.size() >= 2 ? std::vector<std::string>{items[1]} : std::vector<std::string>{"*.*"};
    const std::string& list = items[pair * 2 + 1];
    size_t start = 0;
    // The loop runs while start <= size so that the part after the last ';' is read too; empty
    // parts such as in "*.boz;;" are dropped.
    while (start <= list.size()) {
        const size_t end = list.find(';', start);
        const std::string one =
            list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!one.empty()) patterns.push_back(one);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (patterns.empty()) patterns.push_back("*.*");
    return patterns;
}

bool EndsWithSeparator(const std::string& s)
{
    return !s.empty() && (s.back() == '\\' || s.back() == '/');
}

std::string Join(const std::string& folder, const std::string& name)
{
    // An empty folder or "." leaves the name relative to the current directory; otherwise a
    // backslash is added unless the folder already ends in a separator.
    if (folder.empty() || folder == ".") return name;
    return EndsWithSeparator(folder) ? folder + name : folder + "\\" + name;
}

bool IsFullPath(const std::string& name)
{
    // A leading separator, a drive colon or any separator anywhere counts, so "saves\a.boz" is
    // taken as a path and not joined to the start folder.
    return (!name.empty() && (name[0] == '\\' || name[0] == '/')) || (name.size() > 1 && name[1] == ':') ||
           name.find('\\') != std::string::npos || name.find('/') != std::string::npos;
}

std::vector<std::string> ListFiles(const std::string& folder, const std::vector<std::string>& patterns)
{
    std::vector<std::string> files;
    for (const std::string& pattern : patterns) {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(Join(folder, pattern).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) continue;
        do {
            // Folders are left out of the list.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.emplace_back(found.cFileName);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    // Names from several patterns are merged, sorted without regard to case and then made unique
    // the same way, so a file matching two patterns is listed once.
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    files.erase(std::unique(files.begin(), files.end(),
                            [](const std::string& a, const std::string& b) {
                                return strcasecmp(a.c_str(), b.c_str()) == 0;
                            }),
                files.end());
    return files;
}

bool FileExists(const std::string& path)
{
    // A file counts as existing only if it can be opened for reading.
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

void DrawFrame(HDC dc, const RECT& r, COLORREF fill)
{
    // The fill brush is made and deleted each time; the border is a one-pixel black frame drawn
    // over the fill.
    HBRUSH brush = CreateSolidBrush(fill);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void DrawButton(HDC dc, const RECT& r, const char* label)
{
    DrawFrame(dc, r, GetSysColor(COLOR_BTNFACE));
    RECT text = r;
    DrawTextA(dc, label, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

int VisibleRows()
{
    // (226 - 30 - 4) / 18 = 10 rows fit inside the list's border.
    return (kList.bottom - kList.top - 4) / kRowHeight;
}

void Paint(HWND window, DialogState& state)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    // The dialog font stays selected through the drawing and the measuring of the name, and is put
    // back before EndPaint.
    HGDIOBJ previousFont = SelectObject(dc, state.font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    const std::string folder =
        "Folder: " + (state.request->folder.empty() ? std::string(".") : state.request->folder);
    TextOutA(dc, kList.left, 8, folder.c_str(), static_cast<int>(folder.size()));

    DrawFrame(dc, kList, RGB(255, 255, 255));
    const auto& files = state.request->files;
    for (int row = 0; row < VisibleRows(); ++row) {
        const int index = state.firstRow + row;
        if (index >= static_cast<int>(files.size())) break;
        // Row r covers kList.top + 2 + r * 18 up to the next row, inside the two-pixel margin of
        // the frame.
        RECT line{kList.left + 2, kList.top + 2 + row * kRowHeight, kList.right - 2,
                  kList.top + 2 + (row + 1) * kRowHeight};
        if (index == state.selected) {
            FillRect(dc, &line, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        }
        RECT text{line.left + 4, line.top, line.right, line.bottom};
        DrawTextA(dc, files[static_cast<size_t>(index)].c_str(), -1, &text,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    TextOutA(dc, kList.left, kName.top + 3, "File name:", 10);
    DrawFrame(dc, kName, RGB(255, 255, 255));
    RECT nameText{kName.left + 4, kName.top, kName.right - 2, kName.bottom};
    DrawTextA(dc, state.name.c_str(), -1, &nameText, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The name's width in the dialog font places the caret just after the last character.
    SIZE extent{0, 0};
    GetTextExtentPoint32A(dc, state.name.c_str(), static_cast<int>(state.name.size()), &extent);
    DrawButton(dc, kOk, state.request->save ? "Save" : "Open");
    DrawButton(dc, kCancel, "Cancel");
    SelectObject(dc, previousFont);
    EndPaint(window, &paint);
    // Done after painting so that each repaint, and with it each typed or deleted character, moves
    // the caret to the end of the name.
    SetCaretPos(kName.left + 4 + extent.cx, kName.top + 3);
}

void Select(HWND window, DialogState& state, int index)
{
    const int count = static_cast<int>(state.request->files.size());
    // An empty list ignores selection, so the arrow keys do nothing.
    if (count == 0) return;
    // Clamping lets Up from no selection (index -2) pick the first file and Down stop at the last.
    index = std::clamp(index, 0, count - 1);
    state.selected = index;
    state.name = state.request->files[static_cast<size_t>(index)];
    if (index < state.firstRow) state.firstRow = index;
    // The list scrolls just enough to show the selection: firstRow 0 and index 12 give firstRow 12
    // - 10 + 1 = 3.
    if (index >= state.firstRow + VisibleRows()) state.firstRow = index - VisibleRows() + 1;
    // FALSE asks for no erase; Paint fills the whole client itself.
    InvalidateRect(window, nullptr, FALSE);
}

void Choose(HWND window, DialogState& state)
{
    // An empty name does nothing and the dialog stays open.
    if (state.name.empty()) return;
    const std::string path = IsFullPath(state.name) ? state.name : Join(state.request->folder, state.name);
    // With OFN_FILEMUSTEXIST an open of a missing file shows a message box and keeps the dialog
    // open.
    if (!state.request->save && (state.flags & OFN_FILEMUSTEXIST) && !FileExists(path)) {
        MessageBoxA(window, (state.name + "\nFile not found.").c_str(), state.request->title.c_str(),
                    MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // With OFN_OVERWRITEPROMPT a save over an existing file goes ahead only on IDYES; any other
    // answer keeps the dialog open.
    if (state.request->save && (state.flags & OFN_OVERWRITEPROMPT) && FileExists(path) &&
        MessageBoxA(window, (state.name + " already exists.\nDo you want to replace it?").c_str(),
                    state.request->title.c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    state.done = true;
    state.chosen = true;
}

bool Inside(const RECT& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

LRESULT CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // The state pointer is stored on WM_NCCREATE, the first message of creation; until it is
        // stored, messages go to DefWindowProcA.
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!state) return DefWindowProcA(window, message, wParam, lParam);
    // x and y mean something only for the mouse messages below.
    const int x = static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam)));
    const int y = static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lParam)));
    switch (message) {
    case WM_PAINT:
        Paint(window, *state);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETFOCUS:
        // The caret is 22 - 6 = 16 pixels tall; it is made on focus and destroyed when focus
        // leaves, since the process has only one.
        CreateCaret(window, nullptr, 1, kName.bottom - kName.top - 6);
        ShowCaret(window);
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS:
        DestroyCaret();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (Inside(kList, x, y)) {
            // The row follows from y: y = 70 gives (70 - 30 - 2) / 18 = 2, the third row shown;
            // clicks below the last file are ignored.
            const int index = state->firstRow + (y - kList.top - 2) / kRowHeight;
            if (index < static_cast<int>(state->request->files.size())) {
                Select(window, *state, index);
                // A double-click selects the file, then opens or saves it at once; the class has
                // CS_DBLCLKS, so the second click arrives as WM_LBUTTONDBLCLK.
                if (message == WM_LBUTTONDBLCLK) Choose(window, *state);
            }
        } else if (Inside(kOk, x, y)) {
            Choose(window, *state);
        } else if (Inside(kCancel, x, y)) {
            state->done = true;
        }
        return 0;
    case WM_MOUSEWHEEL: {
        const int delta = static_cast<short>(HIWORD(wParam));
        const int rows = static_cast<int>(state->request->files.size());
        // Each 120 of wheel delta is one row, a positive delta scrolling up; the clamp keeps the
        // last page full, so 25 files allow firstRow 0 to 15.
        state->firstRow = std::clamp(state->firstRow - delta / 120, 0, std::max(0, rows - VisibleRows()));
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_UP:
            Select(window, *state, state->selected - 1);
            break;
        case VK_DOWN:
            Select(window, *state, state->selected + 1);
            break;
        case VK_RETURN:
            Choose(window, *state);
            break;
        case VK_ESCAPE:
            state->done = true;
            break;
        default:
            break;
        }
        return 0;
    case WM_CHAR: {
        // Only the low byte of wParam is kept.
        const auto c = static_cast<unsigned char>(wParam);
        if (c == 8) {
            if (!state->name.empty()) state->name.pop_back();
        } else if (c >= 32 && !std::strchr("\\/:*?\"<>|", c) && state->name.size() < MAX_PATH - 1) {
            state->name += static_cast<char>(c);
        } else {
            return 0;
        }
        // Editing the name drops the list selection.
        state->selected = -1;
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    case WM_CLOSE:
        // The window is not destroyed here; RunDialog destroys it after its loop ends.
        state->done = true;
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// The dialog window with its own message loop; true with the name typed or chosen.
bool RunDialog(HWND owner, const FileDialogRequest& request, DWORD flags, std::string& name)
{
    // registered stays false when registration fails, so the next dialog tries again.
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = DialogProcedure;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        registered = RegisterClassExA(&wc) != 0;
        if (!registered) return false;
    }
    DialogState state;
    state.request = &request;
    state.flags = flags;
    state.name = request.initialName;
    // The negative height asks for a character height of 12 pixels.
    state.font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Shell Dlg");

    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RECT frame{0, 0, kClientWidth, kClientHeight};
    // The window size is the client size grown by the frame of this style.
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    Window* ownerTop = TopLevelOf(FindLocal(owner));
    if (ownerTop && ownerTop->IsVisibleFlag()) GetWindowRect(ownerTop->handle, &around);
    // The dialog is centred on the owner's top-level window when it is visible, else on the
    // screen: a 1024-wide screen and a window W wide give x = (1024 - W) / 2.
    const int x = around.left + (around.right - around.left - width) / 2;
    const int y = around.top + (around.bottom - around.top - height) / 2;

    const HWND ownerHandle = ownerTop ? ownerTop->handle : nullptr;
    // The owner is disabled only if it was enabled, and only then enabled and activated again
    // afterwards, so an owner that was already disabled stays that way.
    const bool ownerWasEnabled = ownerHandle && IsWindowEnabled(ownerHandle);
    if (ownerWasEnabled) EnableWindow(ownerHandle, FALSE);
    HWND dialog = CreateWindowExA(WS_EX_DLGMODALFRAME, kClassName, request.title.c_str(), style, x, y, width,
                                  height, ownerHandle, nullptr, nullptr, &state);
    if (dialog) {
        ShowWindow(dialog, SW_SHOW);
        SetFocus(dialog);
        MSG message;
        while (!state.done && IsWindow(dialog)) {
            // GetMessageA returns 0 on WM_QUIT.
            if (!GetMessageA(&message, nullptr, 0, 0)) {
                // The program is quitting: give the quit message back to the loop that will end it.
                PostQuitMessage(static_cast<int>(message.wParam));
                break;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // Destroyed here unless something has already destroyed it.
        if (IsWindow(dialog)) DestroyWindow(dialog);
    }
    if (ownerWasEnabled) {
        EnableWindow(ownerHandle, TRUE);
        SetActiveWindow(ownerHandle);
    }
    DeleteObject(state.font);
    // The name is passed back even after Cancel; the caller reads it only when the result is true.
    name = state.name;
    return state.chosen;
}

BOOL FileDialog(LPOPENFILENAMEA dialog, bool save)
{
    LastError() = 0;
    // Every one of these failures reports CDERR_STRUCTSIZE.
    if (!dialog || dialog->lStructSize != sizeof(OPENFILENAMEA) || !dialog->lpstrFile ||
        dialog->nMaxFile == 0) {
        LastError() = CDERR_STRUCTSIZE;
        return FALSE;
    }
    FileDialogRequest request;
    request.save = save;
    request.title = dialog->lpstrTitle ? dialog->lpstrTitle : (save ? "Save As" : "Open");
    request.folder = dialog->lpstrInitialDir ? dialog->lpstrInitialDir : "";
    request.patterns = Patterns(dialog->lpstrFilter, dialog->nFilterIndex);
    // The initial name is read no further than nMaxFile characters, so a buffer without a
    // terminator is not overrun.
    request.initialName.assign(dialog->lpstrFile, strnlen(dialog->lpstrFile, dialog->nMaxFile));
    request.files = ListFiles(request.folder, request.patterns);

    std::string name;
    if (const auto& handler = Handler()) {
        std::optional<std::string> answer = handler(request);
        // A handler's nullopt is Cancel: FALSE with the extended error left at 0.
        if (!answer) return FALSE;
        name = *answer;
    } else if (!RunDialog(dialog->hwndOwner, request, dialog->Flags, name)) {
        return FALSE;
    }
    // An empty name from the handler or the dialog counts as Cancel too.
    if (name.empty()) return FALSE;

    std::string path = IsFullPath(name) ? name : Join(request.folder, name);
    size_t nameStart = path.find_last_of("\\/");
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    size_t dot = path.find('.', nameStart);
    // The default extension is added only when the file's own name has no dot: "save1" with "boz"
    // becomes "save1.boz", while "save1.old" stays as it is.
    if (dot == std::string::npos && dialog->lpstrDefExt && *dialog->lpstrDefExt) {
        path += ".";
        path += dialog->lpstrDefExt;
        dot = path.find('.', nameStart);
    }
    // Room is needed for the terminator as well; when it is lacking, the caller's buffer is left
    // untouched.
    if (path.size() + 1 > dialog->nMaxFile) {
        LastError() = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    std::memcpy(dialog->lpstrFile, path.c_str(), path.size() + 1);
    // Both offsets index the full path: "saves\game.boz" gives nFileOffset 6 and nFileExtension
    // 11; a name without a dot gives 0.
    dialog->nFileOffset = static_cast<WORD>(nameStart);
    const size_t lastDot = path.rfind('.');
    dialog->nFileExtension =
        lastDot != std::string::npos && lastDot >= nameStart ? static_cast<WORD>(lastDot + 1) : 0;
    if (dialog->lpstrFileTitle && dialog->nMaxFileTitle > 0) {
        const std::string title = path.substr(nameStart);
        // The file title is cut to fit nMaxFileTitle and always terminated.
        const size_t count = std::min<size_t>(title.size(), dialog->nMaxFileTitle - 1);
        std::memcpy(dialog->lpstrFileTitle, title.c_str(), count);
        dialog->lpstrFileTitle[count] = 0;
    }
    return TRUE;
}

} // namespace

void SetFileDialogHandler(std::function<std::optional<std::string>(const FileDialogRequest&)> handler)
{
    // An empty function brings the dialog window back.
    Handler() = std::move(handler);
}

} // namespace platform::user

using namespace platform;
using namespace platform::user;

BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA dialog)
{
    return FileDialog(dialog, false);
}
BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA dialog)
{
    return FileDialog(dialog, true);
}
DWORD WINAPI CommDlgExtendedError()
{
    // The error of the last open or save call; 0 after a Cancel.
    return LastError();
}
