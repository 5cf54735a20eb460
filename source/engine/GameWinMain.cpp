/*
 * Runs the game's window for the launcher. StartGame makes the window, starts the renderer on it,
 * loads the level file, sets the high scores and music, and starts the level. RunLoop then pumps
 * messages and draws frames until the game quits, and Release destroys the window before releasing
 * the renderer. Every window message reaches gGame through GameWindowProc and WindowProc, which
 * turn keys and mouse buttons into game actions. Pointer confinement depends on the window mode,
 * activity, pause and quit, so each change to these calls ConfinePointer again.
 */
#include "engine/GameWinMain.h"

#include <cstdio>
#include <ctime>

#include "startup/BackgroundMute.h"
#include "startup/MsgException.h"
#include "text/TextTable.h"
#include "toolbox/DataFolders.h"
#include "win32_gdi.h"
#include "win32_user.h"

GameWinMain gGame;

namespace {

constexpr DWORD WINDOWED_STYLE = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD FULL_SCREEN_STYLE = WS_POPUP;
constexpr uint32_t NO_SCENARIO = 3;

} // namespace

GameWinMain::GameWinMain() = default;

GameWinMain::~GameWinMain()
{
    // The qualified call runs this class's own Release, which tears down the window before the
    // renderer.
    GameWinMain::Release();
}

void GameWinMain::Release()
{
    if (mPointerConfined) ClipCursor(nullptr);
    mPointerConfined = false;
    mActive = true;
    if (mWindow) {
        // mWindow is cleared before DestroyWindow, so any handler reached while the window is
        // being destroyed sees no window.
        HWND window = mWindow;
        mWindow = nullptr;
        DestroyWindow(window);
    }
    DXGameRenderer::Release();
}

HWND GameWinMain::CreateGameWindow(bool windowed)
{
    const DWORD style = windowed ? WINDOWED_STYLE : FULL_SCREEN_STYLE;
    const DWORD exStyle = windowed ? 0 : WS_EX_TOPMOST;
    RECT rect{0, 0, static_cast<LONG>(SCREEN_WIDTH), static_cast<LONG>(SCREEN_HEIGHT)};
    // Grows the rectangle so that the client area, not the whole window, is SCREEN_WIDTH ×
    // SCREEN_HEIGHT. Borders make left and top negative, for example -3 and -25, and OffsetRect
    // moves the corner back to 0, 0 without changing the size.
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    OffsetRect(&rect, -rect.left, -rect.top);
    HWND window =
        CreateWindowExA(exStyle, Text(23), Text(23), style, rect.left, rect.top, rect.right - rect.left,
                        rect.bottom - rect.top, nullptr, nullptr, mInstance, nullptr);
    if (!window) FatalError(11);
    mWindow = window;
    ShowWindow(window, SW_SHOWNORMAL);
    return window;
}

void GameWinMain::StartGame(uint32_t gameNumber, const LevelInfo& level, const LauncherOptions& options,
                            const std::vector<TargetPictureSetting>& targetPictures,
                            const ScoreTable& highScores, bool campaignLevel)
{
    HWND window = CreateGameWindow(mWindowedMode);
    // The window must exist first, since the renderer is started on it, and the level loads only
    // after that.
    InitGame(NO_SCENARIO, static_cast<uint32_t>(options.difficulty), nullptr, nullptr, nullptr, 0, 0,
             targetPictures, window, mWindowedMode, options.prefer32BitColour, options.refreshRate,
             options.verticalSync, Adapter(), 0);
    char path[600];
    // The level path is the level folder, a backslash, the level's name and .lvl; a path longer
    // than 599 characters is cut short.
    std::snprintf(path, sizeof path, "%s\\%s.lvl", Folders::Level.c_str(), level.name);
    LoadLevel(path);
    SetHighScores(highScores, campaignLevel);
    PlayMusic(options.music);
    StartLevel(LEVEL_TIME, gameNumber);
    ConfinePointer();
}

void GameWinMain::ToggleFullScreen()
{
    if (!mWindow || !Device()) return;
    mWindowedMode = !mWindowedMode;
    // WS_VISIBLE keeps the window shown once its style is replaced; SWP_FRAMECHANGED makes the new
    // frame take effect, and full screen also goes topmost.
    const DWORD style = (mWindowedMode ? WINDOWED_STYLE : FULL_SCREEN_STYLE) | WS_VISIBLE;
    const DWORD exStyle = mWindowedMode ? 0 : WS_EX_TOPMOST;
    SetWindowLongA(mWindow, GWL_STYLE, static_cast<LONG>(style));
    SetWindowLongA(mWindow, GWL_EXSTYLE, static_cast<LONG>(exStyle));
    RECT rect{0, 0, static_cast<LONG>(SCREEN_WIDTH), static_cast<LONG>(SCREEN_HEIGHT)};
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    SetWindowPos(mWindow, mWindowedMode ? HWND_NOTOPMOST : HWND_TOPMOST, 0, 0, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    // The device switches only after the window has its new size, and the pointer is then confined
    // or freed for the new mode.
    SwitchPresentation(mWindowedMode);
    ConfinePointer();
}

void GameWinMain::ConfinePointer()
{
    const bool wanted = mWindow && mWindowedMode && mActive && !IsPaused() && !IsQuit();
    if (wanted) {
        RECT client{};
        GetClientRect(mWindow, &client);
        // A RECT is two POINTs, so mapping two points turns the client rectangle into the screen
        // coordinates ClipCursor needs.
        MapWindowPoints(mWindow, nullptr, reinterpret_cast<POINT*>(&client), 2);
        ClipCursor(&client);
    } else if (mPointerConfined) {
        ClipCursor(nullptr);
    }
    mPointerConfined = wanted;
}

void GameWinMain::RunLoop()
{
    if (IsQuit()) return;
    for (;;) {
        MSG message{};
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // The program is ending: the game ends, and the loop around it hears of it as well.
                SetQuit();
                PostQuitMessage(static_cast<int>(message.wParam));
                return;
            }
            // Empty (zero) messages are neither reported nor dispatched.
            if (mOnMessage && message.message != 0) mOnMessage(message);
            if (message.message != 0 && !TranslateAcceleratorA(mWindow, nullptr, &message)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        } else {
            // An idle hook that ends the game (a replay's last message) ends it before another frame, as a
            // message from the queue does.
            if (mIdle) mIdle();
            if (!IsQuit() && IsFrameDue()) Render();
        }
        if (IsQuit()) return;
    }
}

void GameWinMain::SaveScreenshot()
{
    // The bitmap as the original names it, and the same picture as PNG beside it.
    char name[64];
    // Both names use one time in seconds, so a second screenshot within the same second overwrites
    // the first.
    const long now = static_cast<long>(std::time(nullptr));
    std::snprintf(name, sizeof name, "screenshot%ld.bmp", now);
    SaveFrontBuffer(name);
    std::snprintf(name, sizeof name, "screenshot%ld.png", now);
    SaveFrontBuffer(name, D3DXIFF_PNG);
}

void GameWinMain::InvalidateCrosshair()
{
    if (NoHardwareCursor() || !mWindow) return;
    POINT at{};
    GetCursorPos(&at);
    if (mWindowedMode) ScreenToClient(mWindow, &at);
    // A 32 × 32 box around the pointer is redrawn, or a box the crosshair's size in full screen
    // when there is no system cursor.
    LONG halfWidth = 16, halfHeight = 16;
    if (!mWindowedMode && !GetCursor()) {
        halfWidth = static_cast<LONG>(Weapons().CrosshairWidth() / 2);
        halfHeight = static_cast<LONG>(Weapons().CrosshairHeight() / 2);
    }
    const RECT area{at.x - halfWidth, at.y - halfHeight, at.x + halfWidth, at.y + halfHeight};
    InvalidateRect(mWindow, &area, FALSE);
}

void GameWinMain::ShootOrContinue()
{
    Weapons().Reload();
}

LRESULT CALLBACK GameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return gGame.WindowProc(window, message, wParam, lParam);
}

LRESULT GameWinMain::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Coordinates are signed 16-bit, so points left of or above the window come out negative:
    // 0xFFFE gives -2.
    const int x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
    switch (message) {
    case WM_DESTROY:
        SetQuit();
        break;
    case WM_ERASEBKGND:
        if (mPaintDraws) Render();
        // Returning 1 tells Windows the background is erased, so nothing is painted over the
        // frame.
        return 1;
    case WM_SETCURSOR:
        if (Device() && !NoHardwareCursor()) {
            // The system cursor is hidden in favour of the device's cursor, and returning 0 skips
            // the default handling.
            SetCursor(nullptr);
            Device()->ShowCursor(TRUE);
            return 0;
        }
        break;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_RETURN:
        case VK_SPACE:
            ShootOrContinue();
            break;
        case VK_PAUSE:
        case 'P':
            DXGameRenderer::SetPause(!IsPaused(), true);
            ConfinePointer();
            break;
        case VK_F5:
            Restart(true);
            break;
        case VK_F8:
            SaveScreenshot();
            break;
        case VK_F9:
            ToggleFrameRate();
            break;
        case VK_F12:
            // Quit is set and the quit message is posted only once, however often F12 is pressed.
            if (!IsQuit()) {
                SetQuit();
                PostQuitMessage(0);
            }
            break;
        default:
            break;
        }
        break;
    case WM_KEYUP:
        if (wParam == VK_ESCAPE) SetQuit();
        break;
    case WM_SYSKEYDOWN:
        // Alt+Enter (the context bit says Alt is held).
        if (wParam == VK_RETURN && (lParam & (1 << 29))) {
            ToggleFullScreen();
            return 0;
        }
        break;
    case WM_ACTIVATEAPP:
        BackgroundMute::OnActivateApp(wParam != FALSE);
        // wParam is nonzero when the game becomes the active application; losing activation frees
        // the pointer.
        mActive = wParam != FALSE;
        ConfinePointer();
        break;
    case WM_MOUSEMOVE:
        if (!NoHardwareCursor() && Device()) {
            InvalidateCrosshair();
            POINT at{};
            GetCursorPos(&at);
            if (!mWindowedMode) ScreenToClient(window, &at);
            Device()->SetCursorPosition(at.x, at.y, D3DCURSOR_IMMEDIATE_UPDATE);
            Device()->ShowCursor(TRUE);
        }
        break;
    case WM_LBUTTONDOWN:
        if (!mPointerConfined) ConfinePointer();
        // OnButton gets 0 for left down, 1 for left up and 2 for right down.
        Weapons().OnButton(0, x, y);
        break;
    case WM_LBUTTONUP:
        Weapons().OnButton(1, x, y);
        break;
    case WM_RBUTTONDOWN:
        Weapons().OnButton(2, x, y);
        break;
    default:
        break;
    }
    // Every message not returned from above also goes to the default procedure, including the
    // handled ones.
    return DefWindowProcA(window, message, wParam, lParam);
}
