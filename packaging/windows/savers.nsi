; The installer of the Windows savers: the five .scr files into the system folder, and an
; uninstaller listed among the installed programs. makensis -DVERSION=... -DBIN=... -DOUT=...
Unicode true
Target amd64-unicode
Name "Classic screen savers"
OutFile "${OUT}"
RequestExecutionLevel admin
InstallDir "$PROGRAMFILES64\Classic screen savers"
ShowInstDetails show
ShowUninstDetails show

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ClassicScreenSavers"

Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Savers"
  SetRegView 64
  SetOutPath "$SYSDIR"
  File "${BIN}/tizmo_32.scr"
  File "${BIN}/kvsave.scr"
  File "${BIN}/kvsave-sample.scr"
  File "${BIN}/hexsav.scr"
  File "${BIN}/reelix.scr"
  SetOutPath "$INSTDIR"
  File "${README}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Classic screen savers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "savers maintainers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetRegView 64
  Delete "$SYSDIR\tizmo_32.scr"
  Delete "$SYSDIR\kvsave.scr"
  Delete "$SYSDIR\kvsave-sample.scr"
  Delete "$SYSDIR\hexsav.scr"
  Delete "$SYSDIR\reelix.scr"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
