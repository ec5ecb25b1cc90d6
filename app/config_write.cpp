#include "app/config_write.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void (*configBeforeRename)() = nullptr;

bool isConfigKeyLine(const std::string& line, const std::string& key) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) return false;
    const size_t after = start + key.size();
    if (after == line.size()) return true;
    const char next = line[after];
    return next == ' ' || next == '\t' || next == '=' || next == '\r' || next == '\n';
}

std::string withConfigValues(const std::string& text, const std::vector<ConfigValue>& values) {
    // The file's lines, each with its own end ("\n", "\r\n" or none for a
    // last line without one).
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(at, next - at));
        at = next;
    }
    const std::string newline = !lines.empty() && lines[0].size() >= 2 &&
                                        lines[0].compare(lines[0].size() - 2, 2, "\r\n") == 0
                                    ? "\r\n"
                                    : "\n";
    // F4 takes every line that holds a key's name, the last one winning: a
    // key whose last such line is not its own (a comment or a longer name
    // below it) gets its own line again at the end, so that F4 reads the
    // value written.
    std::vector<bool> lastIsOwn(values.size(), false);
    for (std::string& line : lines) {
        // The line as F4 reads it: up to its line feed, less a carriage
        // return just before it (one in the middle belongs to the line).
        size_t bodyEnd = line.find('\n');
        if (bodyEnd == std::string::npos) bodyEnd = line.size();
        if (bodyEnd > 0 && line[bodyEnd - 1] == '\r') --bodyEnd;
        const std::string body = line.substr(0, bodyEnd);
        bool rewritten = false;
        for (size_t i = 0; i < values.size(); ++i) {
            if (!rewritten && isConfigKeyLine(body, values[i].key)) {
                const std::string ending = line.substr(bodyEnd);
                line = body.substr(0, body.find_first_not_of(" \t")) + values[i].key + " = " + values[i].value +
                       ending;
                lastIsOwn[i] = true;
                rewritten = true;
            } else if (line.find(values[i].key) != std::string::npos) {
                lastIsOwn[i] = false;
            }
        }
    }
    std::string out;
    for (const std::string& line : lines) out += line;
    for (size_t i = 0; i < values.size(); ++i) {
        if (lastIsOwn[i]) continue;
        if (!out.empty() && out.back() != '\n') out += newline;
        out += values[i].key + " = " + values[i].value + newline;
    }
    return out;
}

namespace {

bool fail(std::string& error, const std::string& reason) {
    error = reason;
    return false;
}

// The whole file into text; false with errno set.
bool readWhole(const std::string& path, std::string& text) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
    const int readErrno = errno;
    close(fd);
    errno = readErrno;
    return got == 0;
}

// The file a path names, its symbolic links followed as the kernel does
// (at most 40): the settings file the player keeps elsewhere is written
// there, and the link stays.  A link to a file that does not exist yet names
// that file.  False with the reason when a link cannot be read or they loop.
bool followLinks(const std::string& path, std::string& target, std::string& error) {
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status;
        if (lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
        std::vector<char> name(static_cast<size_t>(status.st_size > 0 ? status.st_size : 255) + 1);
        const ssize_t length = readlink(target.c_str(), name.data(), name.size());
        if (length <= 0 || static_cast<size_t>(length) >= name.size())
            return fail(error, std::string("its link cannot be read: ") +
                                   std::strerror(length < 0 ? errno : length == 0 ? ENOENT : ENAMETOOLONG));
        const std::string linked(name.data(), static_cast<size_t>(length));
        const size_t slash = target.rfind('/');
        target = linked.front() == '/' || slash == std::string::npos ? linked : target.substr(0, slash + 1) + linked;
    }
    return fail(error, "its links go round in a loop");
}

// The text of the file a path names, its links followed; false when it
// is missing or cannot be read.
bool readLinkedFile(const std::string& linkedPath, std::string& path, std::string& text) {
    std::string error;
    return followLinks(linkedPath, path, error) && readWhole(path, text);
}

bool writeWhole(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

}  // namespace

bool writeConfigValues(const std::string& linkedPath, const std::vector<ConfigValue>& values, std::string& error) {
    std::string path;
    if (!followLinks(linkedPath, path, error)) return false;
    std::string text;
    mode_t mode = 0644;
    struct stat status;
    if (stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) return fail(error, "it is a folder");
        if (!S_ISREG(status.st_mode)) return fail(error, "it is not a regular file");
        // The player's own no: a file without write permission is left alone,
        // even by a game that could replace it (root, a writable folder).
        if ((status.st_mode & S_IWUSR) == 0) return fail(error, "it is read-only");
        mode = status.st_mode & 07777;
        if (!readWhole(path, text)) return fail(error, std::string("it cannot be read: ") + std::strerror(errno));
    } else if (errno != ENOENT) {
        return fail(error, std::strerror(errno));
    }

    const std::string updated = withConfigValues(text, values);
    const std::string temporary = path + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (fd < 0) return fail(error, std::string("no temporary file: ") + std::strerror(errno));
    // The umask may have taken permission bits away; the new file keeps the old one's.
    const bool written = fchmod(fd, mode) == 0 && writeWhole(fd, updated) && fsync(fd) == 0;
    const int writeErrno = errno;
    if (close(fd) != 0 || !written) {
        std::remove(temporary.c_str());
        return fail(error, std::string("writing failed: ") + std::strerror(written ? errno : writeErrno));
    }
    if (configBeforeRename != nullptr) configBeforeRename();
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int renameErrno = errno;
        std::remove(temporary.c_str());
        return fail(error, std::string("it cannot be replaced: ") + std::strerror(renameErrno));
    }
    return true;
}

bool keepConfigValuesInStep(const std::string& linkedPath, const std::vector<ConfigValue>& values,
                            std::string& error) {
    std::string path, text;
    if (!readLinkedFile(linkedPath, path, text)) return true;
    std::vector<ConfigValue> named;
    for (const ConfigValue& value : values)
        if (text.find(value.key) != std::string::npos) named.push_back(value);
    return named.empty() || writeConfigValues(path, named, error);
}

bool configFileNames(const std::string& linkedPath, const std::string& key) {
    std::string path, text;
    return readLinkedFile(linkedPath, path, text) && text.find(key) != std::string::npos;
}
