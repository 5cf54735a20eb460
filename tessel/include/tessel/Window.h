#pragma once
// The base class of every window and control: owns one native window and turns its messages into calls of
// virtual handlers. Handlers that are not overridden pass the current message to DefaultWindowProc.
#include "win32.h"

namespace Tessel {

class CWinApp;

class CWindow {
public:
    CWindow();
    // A copy has no window of its own.
    CWindow(const CWindow& other);
    // Always throws "This is forbidden to copy a window!".
    CWindow& operator=(const CWindow& other);
    // Deletes the objects of all child windows, destroys the native window if it still exists, frees the text.
    virtual ~CWindow();

    // Handlers, in slot order.
    virtual void OnActivate();
    virtual void OnActivateApp(DWORD threadId);
    virtual void OnCaptureChanged();
    virtual void OnChar(char character);
    virtual void OnClose();
    virtual void OnCommand(unsigned int first, long second);
    virtual void OnControlColorEdit(HDC dc);
    virtual void OnCreate();
    virtual void OnDeactivate();
    virtual void OnDeactivateApp(DWORD threadId);
    virtual void OnDestroy();
    virtual void OnDisable();
    virtual void OnDisplayChange(int width, int height, int bitsPerPixel);
    virtual void OnEnable();
    virtual bool OnEraseBackground(HDC dc);
    virtual void OnKeyDown(int key);
    virtual void OnKeyUp(int key);
    virtual void OnLButtonDown(unsigned int flags, int x, int y);
    virtual void OnLButtonUp(unsigned int flags, int x, int y);
    virtual void OnMouseMove(int x, int y);
    virtual void OnPaint();
    virtual void OnResize(int width, int height);
    virtual void OnSetCursor();
    virtual void OnSysKeyDown(int key);
    virtual void OnTimer(unsigned int timerId);
    virtual void OnGotFocus();
    virtual void OnLosingFocus();

private:
    virtual void DefaultWindowProc();

public:
    // Creates the native window with this object as its creation parameter; EAlreadyCreated when it exists,
    // EFailed when the system refuses.
    void Create(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                HWND parent, HMENU menu);
    void Destroy();

    // The object attached to a native window: EBadParam for null, EFailed for a window without one.
    static CWindow* GetWindow(HWND window);
    HWND GetHandle() const { return mhWnd; }
    CWindow* GetParentWindow() const;

    void GetClientRect(RECT& rect) const;
    void GetWindowRect(RECT& rect) const;
    int GetClientLeft() const;
    int GetClientTop() const;
    int GetClientWidth() const;
    int GetClientHeight() const;
    int GetLeft() const;
    int GetTop() const;
    int GetWidth() const;
    int GetHeight() const;
    bool IsPointInClientArea(int x, int y) const;
    bool IsPointInRegion(int x, int y) const;

    void Resize(int width, int height);
    void Move(int x, int y);
    void Show(int showCommand);
    void Update();
    void Close();
    void Invalidate();
    void Paint();
    void Enable();
    void Disable();
    void ShowCursor();
    void HideCursor();
    void ShowCaret();
    void HideCaret();
    void SetCapture();
    void SetFocus();

    void PostMessage(UINT message, WPARAM first, LPARAM second);
    void Quit();
    void SetTimer(int timerId, int delay);
    void KillTimer(int timerId);

    void SetText(const wchar_t* text);
    void SetText(const char* text);
    const wchar_t* GetText() const;

    void SetFont(HFONT font) { mhFont = font; }
    HFONT GetFont() const { return mhFont; }
    void SetTextColor(COLORREF colour) { mTextColor = colour; }
    void SetBackgroundColor(COLORREF colour) { mBackgroundColor = colour; }
    void SetTransparentBackground(bool transparent) { mbTransparent = transparent; }
    bool IsBackgroundTransparent() const { return mbTransparent; }

    // Runs the handler of a message with that message as the current one. The window procedure calls it, and
    // controls use it to hand an event to their parent's handler (so that the parent's default processing
    // sees the event, not whatever message it handled last).
    LRESULT Dispatch(HWND window, UINT message, WPARAM first, LPARAM second);

protected:
    // The message being handled; handlers read it and may set its result.
    struct Message {
        LRESULT result;
        HWND window;
        UINT message;
        WPARAM first;
        LPARAM second;
    };

    void RequireWindow() const;

    HWND mhWnd = nullptr;
    HFONT mhFont = nullptr;
    COLORREF mTextColor = 0;
    COLORREF mBackgroundColor = 0xFFFFFF;
    bool mbTransparent = false;
    Message mMessage{};
    wchar_t* mpText = nullptr;

private:
    friend class CWinApp;
    void DeleteChildObjects();
};

} // namespace Tessel
