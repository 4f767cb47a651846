#pragma once
// The virtual key codes of the original toolkit, the one table of them: what the game's KeyDown handlers
// see, what the menu bar and the message box react to, and what each host makes of its platform's keys.
// Letters are their upper-case character, digits their character.

namespace platform {

enum KeyCode : int {
    KeyBack = 8,
    KeyTab = 9,
    KeyReturn = 13,
    KeyShift = 16,
    KeyControl = 17,
    KeyAlt = 18,  // the original's VK_MENU
    KeyPause = 19,
    KeyCapital = 20,
    KeyEscape = 27,
    KeySpace = 32,
    KeyPageUp = 33,
    KeyPageDown = 34,
    KeyEnd = 35,
    KeyHome = 36,
    KeyLeft = 37,
    KeyUp = 38,
    KeyRight = 39,
    KeyDown = 40,
    KeyInsert = 45,
    KeyDelete = 46,
    Key0 = '0',
    Key1 = '1',
    Key2 = '2',
    Key3 = '3',
    Key4 = '4',
    Key9 = '9',
    KeyA = 'A',
    KeyC = 'C',
    KeyL = 'L',
    KeyS = 'S',
    KeyV = 'V',
    KeyZ = 'Z',
    KeyPad0 = 96,
    KeyPad1 = 97,
    KeyPad2 = 98,
    KeyPad3 = 99,
    KeyPad9 = 105,
    KeyMultiply = 106,
    KeyAdd = 107,
    KeySubtract = 109,
    KeyDecimal = 110,
    KeyDivide = 111,
    KeyF1 = 112,
    KeyF10 = 121,
    KeyF12 = 123,
};

// The shift state beside a key: bits of Shift, Ctrl and Alt held.
enum ShiftMask : int { ShiftMaskShift = 1, ShiftMaskCtrl = 2, ShiftMaskAlt = 4 };

}  // namespace platform
