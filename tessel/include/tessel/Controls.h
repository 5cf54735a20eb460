#pragma once
// The skinned child controls: a picture, a shaped push button, a text line and a one-line text entry.
// They report to their parent only through the parent's handlers: a click as OnCommand, a click on an image
// as OnLButtonDown, Enter in a text box as OnKeyDown(13).
#include <string>

#include "tessel/Skin.h"
#include "tessel/Window.h"

namespace Tessel {

class CImage : public CWindow {
public:
    CImage();
    ~CImage() override;

    void OnCreate() override;
    void OnLButtonDown(unsigned int flags, int x, int y) override;
    void OnPaint() override;

    // On creation the resource name takes precedence over the file name.
    void Create(CWindow* parent, int x, int y, const char* fileName, LPCSTR resourceName, int controlId);
    // The picture shown while the window is disabled, from the application's resources.
    void Create2(LPCSTR resourceName);
    // Here the file name takes precedence.
    void SetFilename(const char* fileName, LPCSTR resourceName);
    void Mirror();
    void Gray();

    static const char* mpszClassName;
    static unsigned int muiCount;

protected:
    CSkin* mpSkin = nullptr;
    char* mpszFileName = nullptr;
    LPCSTR mpszResourceName = nullptr;
    CSkin* mpDisabledSkin = nullptr;
};

class CSkinButton : public CWindow {
public:
    CSkinButton();
    ~CSkinButton() override;

    void OnCaptureChanged() override;
    void OnLButtonDown(unsigned int flags, int x, int y) override;
    void OnLButtonUp(unsigned int flags, int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void OnPaint() override;
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();

    void Create(CWindow* parent, int controlId, int x, int y, LPCSTR normalImage, LPCSTR hoverImage,
                LPCSTR pressedImage, const char* pictureFile);
    void Create2(LPCSTR resourceName);
    // Both let Tools::EFailed through.
    void SetImage(const char* fileName);
    void SetImage(const void* data, unsigned int size);
    void SetImagePosition(int x, int y, int width, int height);
    SIZE GetImageSize() const;
    void MirrorImage();

    static const char* mpszClassName;
    static unsigned int muiCount;

protected:
    bool mbHover = false;
    bool mbPressed = false;
    CSkin* mpNormalSkin = nullptr;
    CSkin* mpHoverSkin = nullptr;
    CSkin* mpPressedSkin = nullptr;
    CSkin* mpDisabledSkin = nullptr;
    HBITMAP mhPicture = nullptr;
    int miPictureX = 0;
    int miPictureY = 0;
    int miPictureWidth = 0;
    int miPictureHeight = 0;
};

class CLabel : public CWindow {
public:
    CLabel();
    void OnPaint() override;
    void Create(CWindow* parent, int controlId, int x, int y);

    static const char* mpszClassName;
};

class CTextBox : public CWindow {
public:
    CTextBox();
    ~CTextBox() override;

    void OnActivate() override;
    void OnChar(char character) override;
    void OnDeactivate() override;
    void OnKeyDown(int key) override;
    void OnPaint() override;
    void OnGotFocus() override;
    void OnLosingFocus() override;

    void Create(CWindow* parent, int controlId, int x, int y);
    void SetMaxLength(int characters) { miMaxLength = characters; }
    int GetMaxLength() const { return miMaxLength; }
    void SetMaxTextLengthInPixels(int pixels) { miMaxPixels = pixels; }
    int GetMaxLengthInPixels() const { return miMaxPixels; }
    void SetNumericalOnly(bool numerical) { mbNumericalOnly = numerical; }
    bool IsNumericalOnly() const { return mbNumericalOnly; }
    void SetCaretSize(int height) { miCaretHeight = height; }
    void SetCharset(const char* characters);
    // Sends the edit-control text limit; this window is no system edit control, so it has no effect.
    void SetMaxTextLength(int characters);

    static const char* mpszClassName;

protected:
    // Width in pixels of a text drawn with the window's font.
    int TextWidth(const wchar_t* text, int length) const;

    int miMaxLength = -1;
    int miMaxPixels = -1;
    bool mbNumericalOnly = false;
    int miCaretHeight = 15;
    std::string mCharset = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz @.-";
};

} // namespace Tessel
