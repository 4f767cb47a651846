// The folder chooser: the desktop's org.freedesktop.portal.FileChooser (OpenFile with directory true, the
// answer in the Response signal of the request it returns), through libdbus opened only when asked; without a
// portal, zenity or kdialog as a child process.

#include "backends/adapters.h"
#include "platform/process.h"

#include <dbus/dbus.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "backends/library_symbol.h"


namespace platform {

namespace {

// The few libdbus functions the request needs.
struct DbusApi {
    // Each member takes its type from the libdbus header through decltype. The operand is not
    // evaluated, so naming a function here adds no link-time need for libdbus, and a pointer
    // cannot drift from the declared signature. A function added here also needs its bindSymbol
    // line in dbusApi, or it stays null.
    decltype(&::dbus_error_init) error_init;
    decltype(&::dbus_error_free) error_free;
    decltype(&::dbus_bus_get_private) bus_get_private;
    decltype(&::dbus_bus_get_unique_name) bus_get_unique_name;
    decltype(&::dbus_bus_add_match) bus_add_match;
    decltype(&::dbus_connection_set_exit_on_disconnect) connection_set_exit_on_disconnect;
    decltype(&::dbus_connection_close) connection_close;
    decltype(&::dbus_connection_unref) connection_unref;
    decltype(&::dbus_connection_send_with_reply_and_block) send_with_reply_and_block;
    decltype(&::dbus_connection_read_write) connection_read_write;
    decltype(&::dbus_connection_pop_message) connection_pop_message;
    decltype(&::dbus_message_new_method_call) message_new_method_call;
    decltype(&::dbus_message_unref) message_unref;
    decltype(&::dbus_message_is_signal) message_is_signal;
    decltype(&::dbus_message_get_path) message_get_path;
    decltype(&::dbus_message_iter_init) iter_init;
    decltype(&::dbus_message_iter_init_append) iter_init_append;
    decltype(&::dbus_message_iter_append_basic) iter_append_basic;
    decltype(&::dbus_message_iter_open_container) iter_open_container;
    decltype(&::dbus_message_iter_close_container) iter_close_container;
    decltype(&::dbus_message_iter_get_arg_type) iter_get_arg_type;
    decltype(&::dbus_message_iter_get_basic) iter_get_basic;
    decltype(&::dbus_message_iter_next) iter_next;
    decltype(&::dbus_message_iter_recurse) iter_recurse;
};

// Returns the bound table, or nullptr with the reason in why. On success why is set to the empty
// string, so whatever the caller had in it is lost either way.
const DbusApi* dbusApi(std::string& why) {
    struct Loaded {
        DbusApi api{};
        std::string why;
    };
    // A function-local static runs its initialiser once, even with several threads asking, so a
    // failure is remembered as well: a library installed later is not noticed until the next run.
    static const Loaded loaded = [] {
        Loaded l;
        // The handle is not closed after a successful load, because the pointers in the table must
        // stay valid for as long as the process may ask again.
        void* lib = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            l.why = "libdbus-1.so.3 is not installed (package libdbus-1-3)";
            return l;
        }
        DbusApi& a = l.api;
        // The chain stops at the first symbol that does not bind and leaves the later members
        // null, so a partly filled table must not be handed out; the reason set below prevents
        // that.
        const bool ok =
            bindSymbol(lib, "dbus_error_init", a.error_init) && bindSymbol(lib, "dbus_error_free", a.error_free) &&
            bindSymbol(lib, "dbus_bus_get_private", a.bus_get_private) &&
            bindSymbol(lib, "dbus_bus_get_unique_name", a.bus_get_unique_name) &&
            bindSymbol(lib, "dbus_bus_add_match", a.bus_add_match) &&
            bindSymbol(lib, "dbus_connection_set_exit_on_disconnect", a.connection_set_exit_on_disconnect) &&
            bindSymbol(lib, "dbus_connection_close", a.connection_close) &&
            bindSymbol(lib, "dbus_connection_unref", a.connection_unref) &&
            bindSymbol(lib, "dbus_connection_send_with_reply_and_block", a.send_with_reply_and_block) &&
            bindSymbol(lib, "dbus_connection_read_write", a.connection_read_write) &&
            bindSymbol(lib, "dbus_connection_pop_message", a.connection_pop_message) &&
            bindSymbol(lib, "dbus_message_new_method_call", a.message_new_method_call) &&
            bindSymbol(lib, "dbus_message_unref", a.message_unref) &&
            bindSymbol(lib, "dbus_message_is_signal", a.message_is_signal) &&
            bindSymbol(lib, "dbus_message_get_path", a.message_get_path) &&
            bindSymbol(lib, "dbus_message_iter_init", a.iter_init) &&
            bindSymbol(lib, "dbus_message_iter_init_append", a.iter_init_append) &&
            bindSymbol(lib, "dbus_message_iter_append_basic", a.iter_append_basic) &&
            bindSymbol(lib, "dbus_message_iter_open_container", a.iter_open_container) &&
            bindSymbol(lib, "dbus_message_iter_close_container", a.iter_close_container) &&
            bindSymbol(lib, "dbus_message_iter_get_arg_type", a.iter_get_arg_type) &&
            bindSymbol(lib, "dbus_message_iter_get_basic", a.iter_get_basic) &&
            bindSymbol(lib, "dbus_message_iter_next", a.iter_next) &&
            bindSymbol(lib, "dbus_message_iter_recurse", a.iter_recurse);
        if (!ok) l.why = "libdbus-1.so.3 lacks functions this program needs";
        return l;
    }();
    // An empty reason is the mark of success, so each failure path above has to set one.
    why = loaded.why;
    return loaded.why.empty() ? &loaded.api : nullptr;
}

// A file: URI's path, its %XX escapes undone; nullopt for any other URI.
std::optional<std::string> pathOfFileUri(const std::string& uri) {
    if (uri.compare(0, 7, "file://") != 0) return std::nullopt;
    const size_t start = uri.find('/', 7);
    if (start == std::string::npos || (start != 7 && uri.compare(7, start - 7, "localhost") != 0)) return std::nullopt;
    std::string path;
    for (size_t i = start; i < uri.size(); ++i) {
        // An escape counts only with two hex digits after it; otherwise the percent sign is kept
        // as it stands. The casts to uint8_t matter because isxdigit is undefined for negative
        // char values.
        if (uri[i] == '%' && i + 2 < uri.size() && std::isxdigit(uint8_t(uri[i + 1])) && std::isxdigit(uint8_t(uri[i + 2]))) {
            // "%20" becomes strtol("20", 16) = 32, a space. Each escape yields one byte, so a
            // UTF-8 letter such as "%C3%A9" comes out as its two bytes in order.
            path += char(std::strtol(uri.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            path += uri[i];
        }
    }
    return path;
}

// One dictionary entry {key: variant(value)} of the options.
template <typename Append>
void appendOption(const DbusApi& d, DBusMessageIter& dict, const char* key, const char* signature, Append value) {
    // Containers nest as entry inside dict and variant inside entry, and libdbus wants them closed
    // innermost first. The value callback must append exactly one value of the type that signature
    // names.
    DBusMessageIter entry, variant;
    d.iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    // libdbus takes the address of the value, which for a string means the address of the char
    // pointer, hence &key and not key.
    d.iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    d.iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant);
    value(variant);
    d.iter_close_container(&entry, &variant);
    d.iter_close_container(&dict, &entry);
}

// The first URI of the Response's results (a{sv} with "uris" as an array of strings).
std::optional<std::string> firstUri(const DbusApi& d, DBusMessageIter& results) {
    // Expects the iterator to stand on the dictionary already, past the response code. Types are
    // checked before each recurse or read, because libdbus does not check them for the caller.
    if (d.iter_get_arg_type(&results) != DBUS_TYPE_ARRAY) return std::nullopt;
    DBusMessageIter entries;
    d.iter_recurse(&results, &entries);
    // At the end of the array the type is DBUS_TYPE_INVALID, which ends the loop, as it does at
    // once for an empty dictionary.
    for (; d.iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY; d.iter_next(&entries)) {
        DBusMessageIter entry, variant, uris;
        d.iter_recurse(&entries, &entry);
        if (d.iter_get_arg_type(&entry) != DBUS_TYPE_STRING) continue;
        const char* key = nullptr;
        d.iter_get_basic(&entry, &key);
        // The order of the tests matters: iter_next moves from the key to its value, and only then
        // does the type test look at the value.
        if (std::strcmp(key, "uris") != 0 || !d.iter_next(&entry) || d.iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT)
            continue;
        d.iter_recurse(&entry, &variant);
        if (d.iter_get_arg_type(&variant) != DBUS_TYPE_ARRAY) return std::nullopt;
        d.iter_recurse(&variant, &uris);
        // An empty list has no string here and so ends as nullopt too.
        if (d.iter_get_arg_type(&uris) != DBUS_TYPE_STRING) return std::nullopt;
        const char* uri = nullptr;
        d.iter_get_basic(&uris, &uri);
        // The characters belong to the message, so they are copied before the caller releases it.
        return std::string(uri);
    }
    return std::nullopt;
}

// The portal's answer, or nullopt (and why) when no portal could ask.
std::optional<FolderChoice> askPortal(const std::string& title, const std::string& parentWindow, std::string& why) {
    // Nullopt from here on means that nobody was asked and the next chooser may try, while a
    // FolderChoice, cancelled or not, is the user's answer and final.
    const DbusApi* api = dbusApi(why);
    if (!api) return std::nullopt;
    const DbusApi& d = *api;
    DBusError error;
    d.error_init(&error);
    // A private connection is ours to close; the shared one from dbus_bus_get must not be closed
    // by its users.
    DBusConnection* bus = d.bus_get_private(DBUS_BUS_SESSION, &error);
    if (!bus) {
        why = std::string("no session bus (") + (error.message ? error.message : "unknown") + ")";
        d.error_free(&error);
        return std::nullopt;
    }
    // Connections made through dbus_bus_get_private end the whole process when the bus goes away,
    // unless this is switched off. With it off, the loss ends the wait at the bottom instead.
    d.connection_set_exit_on_disconnect(bus, false);
    // Closes the connection on each return below. A private connection must be closed before its
    // last reference is dropped, so the two calls keep this order.
    struct Closer {
        const DbusApi& d;
        DBusConnection* bus;
        ~Closer() {
            d.connection_close(bus);
            d.connection_unref(bus);
        }
    } closer{d, bus};

    // The request's object path is known before the call from our name and a token of ours, so the match for
    // its Response is in place before the portal could send it.
    std::string sender = d.bus_get_unique_name(bus);
    // The portal builds the path from the unique name without its colon and with dots as
    // underscores: ":1.42" becomes "1_42", and the request path ends in "/request/1_42/" and the
    // token.
    if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
    for (char& c : sender)
        if (c == '.') c = '_';
    // The random part, up to 0xffffff, keeps requests apart. Letters and digits only, since the
    // token becomes an element of an object path.
    const std::string token = "morvane" + std::to_string(std::random_device{}() & 0xffffff);
    const std::string requestPath = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
    const std::string rule = "type='signal',interface='org.freedesktop.portal.Request',member='Response',path='" +
                             requestPath + "'";
    // Given an error to fill, this call waits for the bus to reply, so the match is known to be
    // registered before OpenFile is sent.
    d.bus_add_match(bus, rule.c_str(), &error);
    if (error.name) {
        why = std::string("the session bus refused a match (") + (error.message ? error.message : "") + ")";
        d.error_free(&error);
        return std::nullopt;
    }

    DBusMessage* call = d.message_new_method_call("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                                  "org.freedesktop.portal.FileChooser", "OpenFile");
    if (!call) {
        why = "out of memory";
        return std::nullopt;
    }
    DBusMessageIter args, dict;
    d.iter_init_append(call, &args);
    const char* parent = parentWindow.c_str();
    const char* titleText = title.c_str();
    // OpenFile takes the parent window, the title and the options, in that order: signature
    // "ssa{sv}".
    d.iter_append_basic(&args, DBUS_TYPE_STRING, &parent);
    d.iter_append_basic(&args, DBUS_TYPE_STRING, &titleText);
    d.iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict);
    const char* tokenText = token.c_str();
    appendOption(d, dict, "handle_token", "s", [&](DBusMessageIter& v) { d.iter_append_basic(&v, DBUS_TYPE_STRING, &tokenText); });
    // A D-Bus boolean is read as a 32-bit dbus_bool_t; a one-byte C++ bool would let libdbus read
    // past it.
    const dbus_bool_t yes = true;
    appendOption(d, dict, "directory", "b", [&](DBusMessageIter& v) { d.iter_append_basic(&v, DBUS_TYPE_BOOLEAN, &yes); });
    appendOption(d, dict, "modal", "b", [&](DBusMessageIter& v) { d.iter_append_basic(&v, DBUS_TYPE_BOOLEAN, &yes); });
    d.iter_close_container(&args, &dict);
    // The 30000 ms limit covers only the portal's reply with the request handle, not the time the
    // user spends in the dialog.
    DBusMessage* reply = d.send_with_reply_and_block(bus, call, 30000, &error);
    d.message_unref(call);
    if (!reply) {
        // No portal on this bus, or one without a file chooser.
        why = std::string("no file chooser portal (") + (error.message ? error.message : "no answer") + ")";
        d.error_free(&error);
        return std::nullopt;
    }
    // An older portal puts the request elsewhere than the token says: follow the handle it returns.
    std::string handlePath = requestPath;
    DBusMessageIter replyArgs;
    if (d.iter_init(reply, &replyArgs) && d.iter_get_arg_type(&replyArgs) == DBUS_TYPE_OBJECT_PATH) {
        const char* handle = nullptr;
        d.iter_get_basic(&replyArgs, &handle);
        if (handle && handlePath != handle) {
            // Copied, as handle points into the reply released below.
            handlePath = handle;
            const std::string other = "type='signal',interface='org.freedesktop.portal.Request',member='Response',"
                                      "path='" + handlePath + "'";
            d.bus_add_match(bus, other.c_str(), nullptr);
        }
    }
    d.message_unref(reply);

    // The user may take as long as they like; the wait ends with the Response or with the bus.
    while (d.connection_read_write(bus, -1)) {
        while (DBusMessage* message = d.connection_pop_message(bus)) {
            const char* path = d.message_get_path(message);
            // Other traffic reaches this connection too, such as the bus's own NameAcquired
            // signal. The null test on path comes before the comparison, which needs a real
            // string.
            if (!d.message_is_signal(message, "org.freedesktop.portal.Request", "Response") || !path ||
                handlePath != path) {
                d.message_unref(message);
                continue;
            }
            FolderChoice choice;
            DBusMessageIter it;
            // In the portal's protocol 0 is success, 1 is cancelled by the user and 2 is ended
            // some other way. Starting at 2 makes a Response without a readable code count as not
            // asked.
            dbus_uint32_t response = 2;
            if (d.iter_init(message, &it) && d.iter_get_arg_type(&it) == DBUS_TYPE_UINT32) {
                d.iter_get_basic(&it, &response);
                // Moves on to the results dictionary, where firstUri expects to start.
                d.iter_next(&it);
            }
            std::optional<std::string> folder;
            // Has to happen before the message is released, as the iterator reads from it.
            if (response == 0)
                if (std::optional<std::string> uri = firstUri(d, it)) folder = pathOfFileUri(*uri);
            d.message_unref(message);
            if (response == 1) {
                choice.kind = FolderChoice::Kind::Cancelled;
                return choice;
            }
            if (!folder) {
                // The portal ended the dialog itself, or chose something that is no local folder.
                why = response == 0 ? "the file chooser portal answered no local folder"
                                    : "the file chooser portal could not ask";
                return std::nullopt;
            }
            choice.kind = FolderChoice::Kind::Chosen;
            choice.folder = *folder;
            return choice;
        }
    }
    why = "the session bus went away while the file chooser was open";
    return std::nullopt;
}

// Runs a chooser program and reads the path it prints; nullopt when the program is not there.
std::optional<FolderChoice> askProgram(const std::vector<std::string>& argv) {
    int out[2];
    // Close-on-exec keeps both pipe ends out of the child; the dup2 action below makes its
    // standard output a copy without that flag.
    if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    // The pointers refer to the strings in argv, which must not change or go before the spawn. No
    // shell is involved, so quotes and spaces in a title need no escaping.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t child = -1;
    std::vector<char*> environment = childEnvironment();
    const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    // Our copy of the write end must go, or the read loop would never see the end of the output.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return std::nullopt;
    }
    std::string printed;
    char buffer[4096];
    // Reads to the end before waiting for the child; the other way round, a child blocked on a
    // full pipe would never exit.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        printed.append(buffer, size_t(n));
    }
    close(out[0]);
    int status = 0;
    // Collects the child so that it does not stay a zombie, and tries again when a signal
    // interrupts the wait.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // posix_spawnp reports a program it could not find only through the child's exit status 127.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return std::nullopt;
    FolderChoice choice;
    while (!printed.empty() && (printed.back() == '\n' || printed.back() == '\r')) printed.pop_back();
    // A program that ran but failed, was killed or printed nothing counts as cancelled, so no
    // second dialog from another program follows it.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || printed.empty()) {
        choice.kind = FolderChoice::Kind::Cancelled;
        return choice;
    }
    choice.kind = FolderChoice::Kind::Chosen;
    choice.folder = printed;
    return choice;
}

}  // namespace

// Tries the portal, then zenity, then kdialog, each only when the one before gave no answer, and
// blocks until one does. Cancelling is an answer and stops the chain. Only the portal is given
// parentWindow.
FolderChoice askForFolder(const std::string& title, const std::string& parentWindow) {
    std::string portalWhy;
    if (std::optional<FolderChoice> answer = askPortal(title, parentWindow, portalWhy)) return *answer;
    const char* home = std::getenv("HOME");
    // The trailing slash makes zenity open inside the folder rather than take its last part as a
    // name to select.
    const std::string start = home && *home ? std::string(home) + "/" : "/";
    if (std::optional<FolderChoice> answer =
            askProgram({"zenity", "--file-selection", "--directory", "--title=" + title, "--filename=" + start}))
        return *answer;
    if (std::optional<FolderChoice> answer = askProgram({"kdialog", "--getexistingdirectory", start, "--title", title}))
        return *answer;
    FolderChoice none;
    // Only the portal's reason is carried along, since askProgram reports none.
    none.why = portalWhy + ", and neither zenity nor kdialog is installed";
    return none;
}

}  // namespace platform
