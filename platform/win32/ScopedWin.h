// Owners of Windows handles and COM state: each frees what it holds with the
// call that goes with it, so that no early return or exception leaks one.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <memory>
#include <type_traits>

namespace platform::win32 {

struct GdiObjectRelease {
    void operator()(void* object) const { DeleteObject(static_cast<HGDIOBJ>(object)); }
};
struct MemoryDCRelease {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
struct IconRelease {
    void operator()(HICON icon) const { DestroyIcon(icon); }
};
struct HandleRelease {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
struct RegistryKeyRelease {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
struct LocalMemoryRelease {
    void operator()(void* memory) const { LocalFree(memory); }
};

// A font, brush, pen, bitmap or region, deleted with DeleteObject.
template <typename Handle>
using ScopedGdiObject = std::unique_ptr<std::remove_pointer_t<Handle>, GdiObjectRelease>;
// A device context made with CreateCompatibleDC.
using ScopedMemoryDC = std::unique_ptr<std::remove_pointer_t<HDC>, MemoryDCRelease>;
using ScopedIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconRelease>;
// A kernel object's handle, closed with CloseHandle.
using ScopedHandle = std::unique_ptr<void, HandleRelease>;
using ScopedRegistryKey = std::unique_ptr<std::remove_pointer_t<HKEY>, RegistryKeyRelease>;
// Memory the system allocated for the caller, freed with LocalFree.
using ScopedLocalMemory = std::unique_ptr<void, LocalMemoryRelease>;

// What CreateFile answers, owned: empty when it failed with INVALID_HANDLE_VALUE.
inline ScopedHandle OwnedFileHandle(HANDLE file) { return ScopedHandle(file == INVALID_HANDLE_VALUE ? nullptr : file); }

// A COM interface pointer, released when it goes.
template <typename Interface>
using ComPtr = Microsoft::WRL::ComPtr<Interface>;

// An object selected into a device context, the one it replaced selected back at the end.
class ScopedSelection {
public:
    ScopedSelection(HDC dc, HGDIOBJ object) : dc_(dc), replaced_(SelectObject(dc, object)) {}
    ~ScopedSelection() { SelectObject(dc_, replaced_); }
    ScopedSelection(const ScopedSelection&) = delete;
    ScopedSelection& operator=(const ScopedSelection&) = delete;

private:
    HDC dc_;
    HGDIOBJ replaced_;
};

// A window's painting, from BeginPaint to EndPaint.
class ScopedPaint {
public:
    explicit ScopedPaint(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
    ~ScopedPaint() { EndPaint(window_, &paint_); }
    ScopedPaint(const ScopedPaint&) = delete;
    ScopedPaint& operator=(const ScopedPaint&) = delete;
    HDC DC() const { return dc_; }

private:
    HWND window_;
    PAINTSTRUCT paint_;
    HDC dc_;
};

// COM on the calling thread; undone at the end only when it was done here.
class ScopedCoInitialize {
public:
    ScopedCoInitialize() : result_(CoInitialize(nullptr)) {}
    ~ScopedCoInitialize() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ScopedCoInitialize(const ScopedCoInitialize&) = delete;
    ScopedCoInitialize& operator=(const ScopedCoInitialize&) = delete;

private:
    HRESULT result_;
};

// A VARIANT, cleared (its text or object freed) at the end.
class ScopedVariant {
public:
    ScopedVariant() { VariantInit(&value_); }
    ~ScopedVariant() { VariantClear(&value_); }
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;
    VARIANT* Get() { return &value_; }

private:
    // Zeroed whole: a type set before a call that then fails must find no stray text to free.
    VARIANT value_{};
};

}  // namespace platform::win32
