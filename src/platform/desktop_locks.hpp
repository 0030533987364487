// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop's lock keys belong to the desktop: the program's own Caps Lock is its own state,
// and the keyboard's lock is handed on as the user had it when the program got the keyboard.
namespace voxline {

class DesktopLocks {
  public:
    virtual ~DesktopLocks() = default;
    // The program has the keyboard (start, focus back): remembers the locks as they are.
    virtual void keyboardTaken() = 0;
    // The program lets the keyboard go (focus lost, the end): sets the locks back as they were
    // when it was taken. Does nothing when the keyboard is not the program's.
    virtual void keyboardHandedOn() = 0;
};

}  // namespace voxline
