#pragma once
// Drawing shared by the controls.
#include "win32.h"

namespace Tessel {

// Sets the background mode (transparent or opaque), selects the font when there is one and sets the text
// colour. Returns the previously selected font so the caller can restore it.
HGDIOBJ PrepareText(HDC dc, HFONT font, bool transparent, COLORREF textColour);

// Draws text centred in the client rectangle, shifted by (dx, dy).
void DrawCentredText(HDC dc, const RECT& client, const wchar_t* text, int dx, int dy);

// Registers a library window class once per process.
void RegisterOnce(bool& registered, LPCSTR className, UINT style, HICON icon, HCURSOR cursor, HBRUSH brush);

} // namespace Tessel
