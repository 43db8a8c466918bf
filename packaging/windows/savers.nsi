; The installer of the Windows savers: the four savers into the system folder, where the
; screen saver settings list them; the bare player, the tools kvpack.exe and rlx.exe and
; README.txt into Program Files\Classic screen savers, with a Start-menu entry for the
; README; and an uninstaller listed among the installed programs.
; makensis -DVERSION=... -DBIN=... -DREADME=... -DICON=... -DOUT=... [-DTOOLS] (with kvpack.exe, rlx.exe)
Unicode true
Target amd64-unicode
Name "Classic screen savers"
OutFile "${OUT}"
Icon "${ICON}"
UninstallIcon "${ICON}"
RequestExecutionLevel admin
InstallDir "$PROGRAMFILES64\Classic screen savers"
ShowInstDetails show
ShowUninstDetails show

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ClassicScreenSavers"
!define MENU "$SMPROGRAMS\Classic screen savers"

Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Savers"
  SetRegView 64
  SetShellVarContext all
  SetOutPath "$SYSDIR"
  File "${BIN}/tizmo_32.scr"
  File "${BIN}/kvsave-sample.scr"
  File "${BIN}/hexsav.scr"
  File "${BIN}/reelix.scr"
  ; The bare player is no saver of its own: kvpack.exe finds it beside itself.
  SetOutPath "$INSTDIR"
  File "${BIN}/kvsave.scr"
!ifdef TOOLS
  File "${BIN}/kvpack.exe"
  File "${BIN}/rlx.exe"
!endif
  File "${README}"
  File "/oname=classic-savers.ico" "${ICON}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "${MENU}"
  CreateShortcut "${MENU}\Read me.lnk" "$INSTDIR\README.txt"
  SectionGetSize 0 $0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Classic screen savers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\classic-savers.ico"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "savers maintainers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetRegView 64
  SetShellVarContext all
  Delete "$SYSDIR\tizmo_32.scr"
  Delete "$SYSDIR\kvsave-sample.scr"
  Delete "$SYSDIR\hexsav.scr"
  Delete "$SYSDIR\reelix.scr"
  Delete "$INSTDIR\kvsave.scr"
  Delete "$INSTDIR\kvpack.exe"
  Delete "$INSTDIR\rlx.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\classic-savers.ico"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "${MENU}\Read me.lnk"
  RMDir "${MENU}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
