#include "tuner/win32/CaptureDevices.h"

#include <windows.h>
#include <strmif.h>
#include <uuids.h>

#include <cstring>
#include <vector>

#include "platform/win32/ScopedWin.h"

namespace {

using platform::win32::ComPtr;

// The name in the ANSI code page, cut to the field when it needs more room:
// a name too long for the field is still worth listing.
void CopyFriendlyName(BSTR name, char (&field)[80]) {
    int needed = WideCharToMultiByte(CP_ACP, 0, name, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) {
        field[0] = '\0';
        return;
    }
    std::vector<char> converted(needed);
    WideCharToMultiByte(CP_ACP, 0, name, -1, converted.data(), needed, nullptr, nullptr);
    size_t length = std::strlen(converted.data());
    if (length >= sizeof field) {
        length = sizeof field - 1;
        // Never keep the first half of a double-byte character.
        size_t start = 0;
        while (start < length) start += IsDBCSLeadByte(static_cast<BYTE>(converted[start])) ? 2 : 1;
        if (start > length) --length;
    }
    std::memcpy(field, converted.data(), length);
    field[length] = '\0';
}

// Reads the friendly name behind one moniker into a new head node; false when unreadable.
bool AddDevice(IMoniker* moniker, int32_t kind, CaptureDevice** head) {
    ComPtr<IPropertyBag> bag;
    if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(bag.GetAddressOf()))))
        return false;
    platform::win32::ScopedVariant name;
    name.Get()->vt = VT_BSTR;
    if (bag->Read(L"FriendlyName", name.Get(), nullptr) != S_OK) return false;
    auto* node = new CaptureDevice{};
    CopyFriendlyName(name.Get()->bstrVal, node->szName);
    node->nKind = kind;
    node->pNext = *head;
    *head = node;
    return true;
}

int EnumCategory(REFCLSID category, int32_t kind, CaptureDevice** head) {
    ComPtr<ICreateDevEnum> devices;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                reinterpret_cast<void**>(devices.GetAddressOf()))))
        return 0;
    ComPtr<IEnumMoniker> monikers;
    // S_FALSE means an empty category and gives no enumerator.
    if (devices->CreateClassEnumerator(category, monikers.GetAddressOf(), 0) != S_OK) return 0;

    int count = 0;
    monikers->Reset();
    ComPtr<IMoniker> moniker;
    ULONG fetched = 0;
    while (monikers->Next(1, moniker.ReleaseAndGetAddressOf(), &fetched) == S_OK)
        if (AddDevice(moniker.Get(), kind, head)) ++count;
    return count;
}

}  // namespace

int EnumCaptureDevices(CaptureDevice** head) {
    return EnumCategory(CLSID_VideoInputDeviceCategory, CAPTURE_VIDEO, head) +
           EnumCategory(CLSID_AudioInputDeviceCategory, CAPTURE_AUDIO, head);
}

void FreeCaptureDevices(CaptureDevice* first) {
    while (first) {
        CaptureDevice* next = first->pNext;
        delete first;
        first = next;
    }
}
