#include "app/config_write.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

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
    std::vector<bool> found(values.size(), false);
    for (std::string& line : lines) {
        const size_t bodyEnd = line.find_first_of("\r\n");
        const std::string body = line.substr(0, bodyEnd);
        for (size_t i = 0; i < values.size(); ++i) {
            if (!isConfigKeyLine(body, values[i].key)) continue;
            const std::string ending = bodyEnd == std::string::npos ? std::string() : line.substr(bodyEnd);
            line = body.substr(0, body.find_first_not_of(" \t")) + values[i].key + " = " + values[i].value + ending;
            found[i] = true;
            break;
        }
    }
    std::string out;
    for (const std::string& line : lines) out += line;
    for (size_t i = 0; i < values.size(); ++i) {
        if (found[i]) continue;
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

bool writeConfigValues(const std::string& path, const std::vector<ConfigValue>& values, std::string& error) {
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
