/*
 * Creates GDI fonts from font descriptions and loads bitmaps and icons from the program's
 * resources into owning handles.
 */
#include "vcl/win32/Graphics.h"

#include "platform/win32/ScopedWin.h"
#include "vcl/rtl/SysUtils.h"

namespace vcl {

// A negative height asks GDI to match the character height rather than the cell height, which is
// what PixelHeight means.
TFontHandle::TFontHandle(const TFontInfo& font)
    : handle_(CreateFontA(-font.PixelHeight, 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                          DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH | FF_DONTCARE, font.Name.c_str())) {}

void TBitmap::LoadFromResourceName(const std::string& name) {
    HBITMAP loaded = static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleA(nullptr), name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    // The held picture is replaced only after a successful load; a missing name throws and leaves
    // the previous picture and size.
    if (!loaded) throw Exception("Ressource " + name + " introuvable");
    handle_.reset(loaded);
    BITMAP info;
    GetObjectA(loaded, sizeof info, &info);
    width_ = info.bmWidth;
    height_ = info.bmHeight;
    platform::win32::ScopedMemoryDC memory(CreateCompatibleDC(nullptr));
    platform::win32::ScopedSelection picture(memory.get(), loaded);
    // The bitmap is selected into a memory DC only to read its bottom-left pixel, in row height_ -
    // 1.
    transparentColor_ = GetPixel(memory.get(), 0, height_ - 1);
}

void TIcon::LoadFromResourceName(const std::string& name) {
    // Resource compilers keep names in capitals and the lookup ignores case.
    HICON loaded = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), UpperCase(name).c_str(), IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    handle_.reset(loaded);
}

}  // namespace vcl
