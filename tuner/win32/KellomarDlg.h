// The main dialog: the list of presets on the left, the shown preset's values on the right.
#pragma once

#include "mfc/Controls.h"
#include "mfc/Dialog.h"
#include "tuner/win32/resource.h"

#include <string>

struct CaptureDevice;
struct CapturePreset;
class CPresetList;

class CKellomarDlg : public CDialog {
public:
    // The devices fill the two device boxes; the presets are edited in place
    // and saved to `playlistPath` on "Sauver". All stay the caller's.
    CKellomarDlg(CaptureDevice* devices, CPresetList& presets, const char* playlistPath, CWnd* parent = nullptr);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void ShowPreset(const CapturePreset* preset);
    void StorePreset(CapturePreset* preset);

    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnSelchangePresets();
    void OnAddPreset();
    void OnDeletePreset();

    CComboBox m_cbTunerInput;
    CButton m_chkDeviceConfig;
    CButton m_chkTunerConfig;
    CListBox m_lbPresets;
    CComboBox m_cbVideoDevice;
    CComboBox m_cbAudioDevice;
    std::string m_strVideoDevice;
    std::string m_strAudioDevice;

    std::string m_strName;
    int m_nCaching = 0;
    float m_fFps = 0.0f;
    int m_nTunerChannel = 0;
    int m_nTunerCountry = 0;
    int m_nVideoInput = 0;
    int m_nVideoOutput = 0;
    int m_nAudioInput = 0;
    int m_nAudioOutput = 0;

    HICON m_hIcon;
    CaptureDevice* m_pDevices;
    CPresetList& m_presets;
    const char* m_playlistPath;
    int m_nCurrent = 0;  // position of the shown preset, that of the selected item
};
