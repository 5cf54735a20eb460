// The object table, stock objects, and the generic object calls: SelectObject, DeleteObject, GetObjectA.
#include "gdi/GdiObjects.h"

#include <cstring>
#include <unordered_map>

#include "gdi/DeviceContext.h"
#include "win32_kernel.h"

namespace platform::gdi {
namespace {

// One map owns each object under its handle number, and a second maps each object back to its
// number so that HandleOf needs no search; AddObject and DestroyObject keep the two in step.
struct Table {
    std::unordered_map<uintptr_t, std::unique_ptr<Object>> objects;
    std::unordered_map<const Object*, uintptr_t> handles;
    // Handles start well above the small numbers that stand for system colours and region types, and step by
    // four so that they look like the aligned pointers Windows hands out.
    uintptr_t next = 0x10000;
    // Stock handles indexed by the GetStockObject number; slots that no stock object uses stay
    // null, and GetStockObject refuses indexes outside these 20 entries.
    HGDIOBJ stock[20] = {};
    // Made last by MakeStockObjects, so a non-null value means every stock object already exists;
    // Stocked tests this one field.
    HBITMAP defaultBitmap = nullptr;
};

Table& TheTable()
{
    static Table* table = new Table; // lives to the end of the process: objects may be released at exit
    return *table;
}

// The LOGFONTA starts zeroed, so copying at most LF_FACESIZE - 1 characters keeps the face name
// terminated even for a longer name. Only height, weight and pitch are set here; the face itself
// is opened on first use.
void MakeStockFont(Table& table, int index, const char* face, int height, int weight, BYTE pitch)
{
    auto font = std::make_unique<Font>();
    font->stock = true;
    font->logFont.lfHeight = height;
    font->logFont.lfWeight = weight;
    font->logFont.lfPitchAndFamily = pitch;
    std::strncpy(font->logFont.lfFaceName, face, LF_FACESIZE - 1);
    table.stock[index] = AddObject(std::move(font));
}

// Every object made here is marked stock, so DeleteObject leaves it in the table and it lasts for
// the process.
void MakeStockObjects(Table& table)
{
    const struct {
        int index;
        COLORREF colour;
        bool hollow;
    } brushes[] = {{WHITE_BRUSH, 0xFFFFFF, false}, {LTGRAY_BRUSH, 0xC0C0C0, false},
                   {GRAY_BRUSH, 0x808080, false},  {DKGRAY_BRUSH, 0x404040, false},
                   {BLACK_BRUSH, 0, false},        {NULL_BRUSH, 0, true}};
    for (const auto& b : brushes) {
        auto brush = std::make_unique<Brush>();
        brush->stock = true;
        brush->colour = b.colour;
        brush->hollow = b.hollow;
        table.stock[b.index] = AddObject(std::move(brush));
    }
    auto dcBrush = std::make_unique<Brush>();
    dcBrush->stock = true;
    dcBrush->dcColour = true;
    table.stock[DC_BRUSH] = AddObject(std::move(dcBrush));

    // DC_PEN is made as a plain black pen; only the brush carries the device-context colour flag.
    const struct {
        int index;
        COLORREF colour;
        bool null;
    } pens[] = {{WHITE_PEN, 0xFFFFFF, false}, {BLACK_PEN, 0, false}, {NULL_PEN, 0, true}, {DC_PEN, 0, false}};
    for (const auto& p : pens) {
        auto pen = std::make_unique<Pen>();
        pen->stock = true;
        pen->colour = p.colour;
        pen->null = p.null;
        table.stock[p.index] = AddObject(std::move(pen));
    }

    // Heights follow GDI's sign rule: a positive one (12, 13, 16) is the cell height, while
    // DEFAULT_GUI_FONT's -11 is the em height.
    MakeStockFont(table, OEM_FIXED_FONT, "Courier New", 12, FW_NORMAL, FIXED_PITCH);
    MakeStockFont(table, ANSI_FIXED_FONT, "Courier New", 12, FW_NORMAL, FIXED_PITCH);
    MakeStockFont(table, ANSI_VAR_FONT, "MS Sans Serif", 13, FW_NORMAL, VARIABLE_PITCH);
    MakeStockFont(table, SYSTEM_FONT, "System", 16, FW_BOLD, VARIABLE_PITCH);
    MakeStockFont(table, DEVICE_DEFAULT_FONT, "System", 16, FW_BOLD, VARIABLE_PITCH);
    MakeStockFont(table, SYSTEM_FIXED_FONT, "Courier New", 16, FW_NORMAL, FIXED_PITCH);
    MakeStockFont(table, DEFAULT_GUI_FONT, "MS Shell Dlg", -11, FW_NORMAL, VARIABLE_PITCH);

    auto bitmap = std::make_unique<Bitmap>();
    bitmap->stock = true;
    bitmap->width = 1;
    bitmap->height = 1;
    bitmap->storage.assign(1, 0);
    table.defaultBitmap = AddObject(std::move(bitmap));
}

// Stock objects are made on the first GetStockObject or DefaultBitmap call rather than at
// start-up; other paths into the table see none of them until then.
Table& Stocked()
{
    Table& table = TheTable();
    if (!table.defaultBitmap) MakeStockObjects(table);
    return table;
}

// The kind check makes a handle of another kind give null, so FindBitmap on a brush handle fails
// instead of casting to the wrong type.
template <class T> T* FindAs(HGDIOBJ handle, Kind kind)
{
    Object* object = FindObject(handle);
    return object && object->kind == kind ? static_cast<T*>(object) : nullptr;
}

} // namespace

// Handles come from a counter that only grows (0x10000, 0x10004, 0x10008 and so on), so a handle
// freed by DestroyObject is not handed to a later object. The reverse entry is written before the
// unique_ptr is moved, while object.get() still names the object.
HGDIOBJ AddObject(std::unique_ptr<Object> object)
{
    Table& table = TheTable();
    const uintptr_t id = table.next;
    table.next += 4;
    table.handles[object.get()] = id;
    table.objects[id] = std::move(object);
    return reinterpret_cast<HGDIOBJ>(id);
}

// Any number not in the table, including null and the small system-colour values, gives null.
Object* FindObject(HGDIOBJ handle)
{
    Table& table = TheTable();
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == table.objects.end() ? nullptr : it->second.get();
}

Bitmap* FindBitmap(HGDIOBJ handle)
{
    return FindAs<Bitmap>(handle, Kind::Bitmap);
}
Brush* FindBrush(HGDIOBJ handle)
{
    return FindAs<Brush>(handle, Kind::Brush);
}
Font* FindFont(HGDIOBJ handle)
{
    return FindAs<Font>(handle, Kind::Font);
}
Region* FindRegion(HGDIOBJ handle)
{
    return FindAs<Region>(handle, Kind::Region);
}

HGDIOBJ HandleOf(const Object* object)
{
    Table& table = TheTable();
    auto it = table.handles.find(object);
    return it == table.handles.end() ? nullptr : reinterpret_cast<HGDIOBJ>(it->second);
}

// The reverse entry is erased first, while the object is still alive to serve as its key; erasing
// the main entry then destroys the object through its unique_ptr. An unknown handle is ignored.
void DestroyObject(HGDIOBJ handle)
{
    Table& table = TheTable();
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == table.objects.end()) return;
    table.handles.erase(it->second.get());
    table.objects.erase(it);
}

// The count stops at zero, so deselecting a handle that is selected nowhere leaves it at zero. A
// bitmap becomes free for another memory device context once its last selection is released.
void Deselect(HGDIOBJ handle)
{
    Object* object = FindObject(handle);
    if (!object) return;
    if (object->selections > 0) --object->selections;
    if (object->kind == Kind::Bitmap && object->selections == 0)
        static_cast<Bitmap*>(object)->selectedInto = nullptr;
    if (object->selections == 0 && object->deletePending) DestroyObject(handle);
}

HBITMAP DefaultBitmap()
{
    return Stocked().defaultBitmap;
}

// pixman counts the rectangles of its banded form: none gives NULLREGION, one SIMPLEREGION, more
// COMPLEXREGION, so an L shape made of two boxes is COMPLEXREGION. The cast is needed because
// pixman takes a non-const pointer.
int RegionType(const pixman_region32_t& region)
{
    const int count = pixman_region32_n_rects(const_cast<pixman_region32_t*>(&region));
    if (count == 0) return NULLREGION;
    return count == 1 ? SIMPLEREGION : COMPLEXREGION;
}

} // namespace platform::gdi

using namespace platform::gdi;

HGDIOBJ WINAPI GetStockObject(int index)
{
    Table& table = Stocked();
    if (index < 0 || index >= static_cast<int>(std::size(table.stock))) return nullptr;
    return table.stock[index];
}

// Both handles are checked first; an unknown one sets ERROR_INVALID_HANDLE and gives null.
HGDIOBJ WINAPI SelectObject(HDC dcHandle, HGDIOBJ handle)
{
    DeviceContext* dc = FindDC(dcHandle);
    Object* object = FindObject(handle);
    if (!dc || !object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGDIOBJ* slot = nullptr;
    switch (object->kind) {
    // A region is not held in a slot: it becomes the clip, and SelectClipRgn's region type is
    // returned cast to a handle.
    case Kind::Region:
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(dcHandle, handle)));
    case Kind::Brush:
        slot = &dc->state.brush;
        break;
    case Kind::Pen:
        slot = &dc->state.pen;
        break;
    case Kind::Font:
        slot = &dc->state.font;
        break;
    case Kind::Bitmap: {
        auto* bitmap = static_cast<Bitmap*>(object);
        // A bitmap lives in one memory device context at a time, and never in a window's.
        if (dc->type != DeviceContext::Type::Memory) return nullptr;
        // Selecting it again into the memory device context that already holds it is allowed.
        if (bitmap->selectedInto && bitmap->selectedInto != dc) return nullptr;
        slot = &dc->bitmap;
        break;
    }
    }
    HGDIOBJ previous = *slot;
    // Reselecting the object already in the slot returns at once, so its selection count is not
    // raised twice for one slot.
    if (previous == handle) return previous;
    // The new object is counted and stored before the old one is let go, so Deselect may then
    // destroy the previous object if its deletion was pending; previous is null for an empty slot,
    // which Deselect ignores.
    ++object->selections;
    if (object->kind == Kind::Bitmap) static_cast<Bitmap*>(object)->selectedInto = dc;
    *slot = handle;
    Deselect(previous);
    return previous;
}

BOOL WINAPI DeleteObject(HGDIOBJ handle)
{
    Object* object = FindObject(handle);
    if (!object) return FALSE;
    // Stock objects report success but stay in the table.
    if (object->stock) return TRUE;
    // A selected object is only marked; the Deselect that releases its last selection destroys it.
    if (object->selections > 0) {
        object->deletePending = true;
        return TRUE;
    }
    DestroyObject(handle);
    return TRUE;
}

int WINAPI GetObjectA(HGDIOBJ handle, int size, LPVOID buffer)
{
    Object* object = FindObject(handle);
    if (!object) return 0;
    switch (object->kind) {
    case Kind::Bitmap: {
        auto* bitmap = static_cast<Bitmap*>(object);
        // A null buffer asks for the size: DIBSECTION for a DIB section, BITMAP otherwise.
        if (!buffer) return bitmap->dib ? sizeof(DIBSECTION) : sizeof(BITMAP);
        if (size < static_cast<int>(sizeof(BITMAP))) return 0;
        BITMAP info{};
        info.bmWidth = bitmap->width;
        info.bmHeight = bitmap->height;
        info.bmWidthBytes = bitmap->width * 4;
        info.bmPlanes = 1;
        info.bmBitsPixel = 32;
        // Only a DIB section exposes its pixel memory.
        info.bmBits = bitmap->dib ? static_cast<void*>(bitmap->storage.data()) : nullptr;
        // The full DIBSECTION is written only when the buffer is large enough; a smaller buffer of
        // at least BITMAP size gets just the BITMAP part.
        if (bitmap->dib && size >= static_cast<int>(sizeof(DIBSECTION))) {
            DIBSECTION section{};
            section.dsBm = info;
            section.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
            section.dsBmih.biWidth = bitmap->width;
            // A positive biHeight marks a bottom-up DIB, a negative one top-down. For 640 x 480
            // the image size is 640 * 4 * 480 = 1228800 bytes.
            section.dsBmih.biHeight = bitmap->bottomUp ? bitmap->height : -bitmap->height;
            section.dsBmih.biPlanes = 1;
            section.dsBmih.biBitCount = 32;
            section.dsBmih.biCompression = BI_RGB;
            section.dsBmih.biSizeImage =
                static_cast<DWORD>(bitmap->width) * 4u * static_cast<DWORD>(bitmap->height);
            std::memcpy(buffer, &section, sizeof section);
            return sizeof(DIBSECTION);
        }
        std::memcpy(buffer, &info, sizeof info);
        return sizeof(BITMAP);
    }
    case Kind::Font: {
        auto* font = static_cast<Font*>(object);
        if (!buffer) return sizeof(LOGFONTA);
        // A short buffer gets as many leading bytes of the LOGFONTA as fit, and that count is
        // returned; a size of 28 copies the first 28 bytes.
        const int n = size < static_cast<int>(sizeof(LOGFONTA)) ? size : static_cast<int>(sizeof(LOGFONTA));
        if (n <= 0) return 0;
        std::memcpy(buffer, &font->logFont, static_cast<size_t>(n));
        return n;
    }
    case Kind::Brush: {
        auto* brush = static_cast<Brush*>(object);
        if (!buffer) return sizeof(LOGBRUSH);
        if (size < static_cast<int>(sizeof(LOGBRUSH))) return 0;
        // A hollow brush reports BS_NULL and any other BS_SOLID, with its stored colour and a
        // hatch of 0.
        LOGBRUSH info{brush->hollow ? BS_NULL : BS_SOLID, brush->colour, 0};
        std::memcpy(buffer, &info, sizeof info);
        return sizeof(LOGBRUSH);
    }
    // Pens and regions give no description here and return 0.
    case Kind::Pen:
    case Kind::Region:
        return 0;
    }
    return 0;
}

DWORD WINAPI GetObjectType(HDC handle)
{
    DeviceContext* dc = FindDC(handle);
    if (!dc) return 0;
    return dc->type == DeviceContext::Type::Memory ? OBJ_MEMDC : OBJ_DC;
}

DWORD WINAPI GetObjectType(HGDIOBJ handle)
{
    // A device context's handle is recognised before the object table is searched.
    if (DWORD type = GetObjectType(reinterpret_cast<HDC>(handle))) return type;
    Object* object = FindObject(handle);
    if (!object) return 0;
    switch (object->kind) {
    case Kind::Bitmap:
        return OBJ_BITMAP;
    case Kind::Brush:
        return OBJ_BRUSH;
    case Kind::Pen:
        return OBJ_PEN;
    case Kind::Font:
        return OBJ_FONT;
    case Kind::Region:
        return OBJ_REGION;
    }
    return 0;
}

// Gives the handle held in the matching slot, which may be a stock object; a type with no slot
// gives null.
HGDIOBJ WINAPI GetCurrentObject(HDC dcHandle, UINT type)
{
    DeviceContext* dc = FindDC(dcHandle);
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_BRUSH:
        return dc->state.brush;
    case OBJ_PEN:
        return dc->state.pen;
    case OBJ_FONT:
        return dc->state.font;
    case OBJ_BITMAP:
        return dc->bitmap;
    default:
        return nullptr;
    }
}

// The top byte is masked off, so 0xFF123456 becomes 0x123456; the brush is not stock, so
// DeleteObject frees it.
HBRUSH WINAPI CreateSolidBrush(COLORREF colour)
{
    auto brush = std::make_unique<Brush>();
    brush->colour = colour & 0xFFFFFF;
    return AddObject(std::move(brush));
}
