#pragma once
// For authors (morvane --watch): when the game folder's text script is saved, it is read again into the
// scene table and the record on screen is played again from the new script, with the flags as they are.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files/file_watch.h"
#include "shell/frmTextLoad.h"

namespace morvane {

// Reads the text script at path into the scene table, through the parser the reset before the staff roll
// uses, and plays again the record that was on screen: found by the label that begins its passage and its
// place after it, or by its number when the label has gone. Problems go to standard error. During the
// opening or the staff roll only the table is replaced; the next round plays the new script.
//
// check, when given, is told of every script read (its path and bytes) and says what an author should fix;
// without it only what the parser meets (unknown keys, bytes it cannot read) is said.
using ScriptCheck = std::function<void(const std::string& path, std::string_view bytes)>;
void reloadScript(frmTextLoad& form, const std::string& path, const ScriptCheck& check = {});

class ScriptWatch {
public:
    // Watches folder/3rd.scn (any case); the reload runs on the form's loop, between two rounds of it.
    ScriptWatch(frmTextLoad& form, const std::string& folder, ScriptCheck check = {});
    bool ok() const { return watch_->ok(); }
    const std::string& error() const { return watch_->error(); }

private:
    frmTextLoad& form_;
    std::string folder_;
    ScriptCheck check_;
    std::atomic<bool> pending_{false};
    std::unique_ptr<platform::FileWatch> watch_;  // last: its thread stops before the rest goes
};

}  // namespace morvane
