// Writing settings back into "config.txt" (the options screen): each key's
// own line rewritten in place or added at the end, every other byte of the
// file kept, through a temporary file renamed over the old one so that a
// crash never leaves half a file.  What F4 reads afterwards is what was
// written, whatever other lines hold the keys' names.
#pragma once

#include <string>
#include <vector>

// One setting as the file holds it: "key = value".
struct ConfigValue {
    std::string key;
    std::string value;
};

// True when `line` is the key's own line: blanks, the key's name, then a
// blank, "=" or the end.  A comment ("# volume = 50") or a longer name
// ("volume_max") is not.
bool isConfigKeyLine(const std::string& line, const std::string& key);

// The file's text with every value set: each line that is its key's own
// becomes "key = value" (its leading blanks and its line end kept).  A key
// without such a line, or whose last line holding its name is another (F4
// reads every line that holds a key's name, the last one winning: "# fps =
// 30 on the laptop", "volume_max = 100"), gets one at the end, ending as
// the file's first line ends ("\r\n" or "\n").  Every other line stays byte
// for byte.  No key's name may hold another's.
std::string withConfigValues(const std::string& text, const std::vector<ConfigValue>& values);

// Rewrites the file at `path` with the values: read, changed as above,
// written whole to a ".tmp" file beside it (with the old file's
// permissions), flushed to the disk and renamed over it.  A `path` that is a
// symbolic link is followed to the file it names, which is rewritten in its
// own folder (made, when a link names a file not there yet), the link kept.
// A missing file is made.  False, with the reason in `error`, when the file
// is a folder, is read-only (no write permission for its owner), its links
// loop, or it cannot be read, written or replaced; the file is then as it
// was.
bool writeConfigValues(const std::string& path, const std::vector<ConfigValue>& values, std::string& error);

// The same for only those values whose key the file already names on some
// line: a file that names none of them, or that is missing or cannot be
// read, is left as it is (true).  False, with the reason, when a write was
// due and failed.
bool keepConfigValuesInStep(const std::string& path, const std::vector<ConfigValue>& values, std::string& error);

// Whether the file at `path` (its links followed) holds `key`'s name on
// some line; false when it is missing or cannot be read.
bool configFileNames(const std::string& path, const std::string& key);

// Called between the temporary file's write and its rename; null in the
// game.  A test ends the process there to show the old file stays whole.
extern void (*configBeforeRename)();
