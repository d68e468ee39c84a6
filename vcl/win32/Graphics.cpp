#include "vcl/win32/Graphics.h"

#include "vcl/rtl/SysUtils.h"

namespace vcl {

TFontHandle::TFontHandle(const TFontInfo& font)
    : handle_(CreateFontA(-font.PixelHeight, 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                          DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH | FF_DONTCARE, font.Name.c_str())) {}

TFontHandle::~TFontHandle() {
    if (handle_) DeleteObject(handle_);
}

TBitmap::~TBitmap() {
    if (handle_) DeleteObject(handle_);
}

void TBitmap::LoadFromResourceName(const std::string& name) {
    HBITMAP loaded = static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleA(nullptr), name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!loaded) throw Exception("Ressource " + name + " introuvable");
    if (handle_) DeleteObject(handle_);
    handle_ = loaded;
    BITMAP info;
    GetObjectA(handle_, sizeof info, &info);
    width_ = info.bmWidth;
    height_ = info.bmHeight;
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, handle_);
    transparentColor_ = GetPixel(memory, 0, height_ - 1);
    SelectObject(memory, old);
    DeleteDC(memory);
}

TIcon::~TIcon() {
    if (handle_) DestroyIcon(handle_);
}

void TIcon::LoadFromResourceName(const std::string& name) {
    // Resource compilers keep names in capitals and the lookup ignores case.
    HICON loaded = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), UpperCase(name).c_str(), IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    if (handle_) DestroyIcon(handle_);
    handle_ = loaded;
}

}  // namespace vcl
