#include "app/key_bindings.h"

namespace morvane {

namespace {

// The game's own keys (player/input_routing.cpp), the backlog's (extras/backlog.cpp), speech's
// (app/speech_option.cpp), then the window's (the event loop and the SDL host), then the game controller's.
constexpr KeyBinding kKeys[] = {
    {"Click, Enter or Space", "go on to the next scene; end the title or the staff roll"},
    {"Esc", "whole text at once, or typed text again"},
    {"1, 2 or 3", "take that choice while choices show (the keypad's too)"},
    {"Up and Down", "light a choice while choices show; Enter takes the lit one"},
    {"Mouse wheel up, Page Up or L", "the backlog: the texts and choices so far, the newest last"},
    {"Wheel, Up, Down, Page keys", "in the backlog: scroll; Enter sends the lit line to the text hook"},
    {"Click or Esc", "close the backlog (so do the wheel and Page Down past the newest)"},
    {"Ctrl+C", "copy the text shown, or the backlog's lit line, to the clipboard"},
    {"Ctrl (held)", "skip: go on by itself past the text read before, up to choices, a text not read yet or the end"},
    {"Tab", "skip on, or off again"},
    {"A", "auto-forward: go on by itself once a line has been on screen for a while; a click ends it"},
    {"V", "speech on or off: every text read aloud (see --speak)"},
    {"Alt+Enter", "full screen, or the window again"},
    {"Ctrl and + or -", "the window a whole factor larger or smaller"},
    {"F12 or Alt+S", "a screenshot (PNG) in the pictures folder's Morvane folder"},
    {"F10, Alt+letter", "open the menus (the letter underlined); arrows, Enter and Esc in them"},
    {"Alt+F4", "close the game, as the window's close button does"},
    // A game controller's buttons as bound by default (pad-buttons binds them anew); the SDL host routes
    // them to a dialog or the open menu first.
    {"Pad A", "go on, as a click; take the lit choice; in a menu or a dialog, take the lit entry or button"},
    {"Pad B", "whole text at once, or typed text again, as Esc; Cancel in a menu or a dialog"},
    {"Pad D-pad or left stick", "light a choice while choices show (held, it repeats); move in a menu or a dialog"},
    {"Pad Start", "the exit notice, whose buttons the D-pad lights and A takes"},
    {"Pad Back", "the about box"},
    {"Pad X", "open the menus, as F10 does"},
    {"Pad left shoulder", "the backlog, as Page Up; B closes it, the D-pad scrolls it"},
};

}  // namespace

std::span<const KeyBinding> keyBindings() { return kKeys; }

}  // namespace morvane
