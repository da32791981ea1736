// Writing a pack: a zip archive with every entry stored (no compression; the app package compresses, and a
// stored entry is read in place), names in order and a fixed date, so a pack repeats byte for byte.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/assets/assets.h"

namespace engine::assets {

namespace {

// The CRC-32 that zip readers check each entry's bytes against, taken a byte at a time through a
// table that is built on the first call. For the text "123456789" it gives 0xCBF43926, a handy
// check after a change here.
std::uint32_t crc32(const std::string& data) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Low byte first, as zip wants it, whatever the byte order of the machine. Bits above the low 16
// are dropped, so callers must keep v in range. 0x0800 is written as 00 08.
void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
// The low half goes first, so 0x04034b50 comes out as 50 4B 03 04, the "PK" mark that starts an
// entry.
void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

struct Entry {
    std::string name;
    std::string data;
};

// A case-sensitive match on the end of the bare file name: ".tmp" drops "a.tmp" but keeps "a.TMP".
// The size test must come first, since the subtraction is unsigned. An empty ending matches every
// name.
bool excluded(const std::string& name, const PackOptions& o) {
    for (const auto& end : o.exclude)
        if (name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0)
            return true;
    return false;
}

// Walks the folder depth first; prefix is the path inside the pack, so "ui/a.png" under dir gets
// just that name. Folders have no entry of their own, and the exclude list is tried on files only.
// On failure out keeps what was read so far, and the caller must drop it.
bool collect(const std::string& dir, const std::string& prefix, const PackOptions& o, std::vector<Entry>& out,
             std::string* error) {
    for (const auto& name : list(dir)) {
        const std::string path = dir + "/" + name;
        if (isFolder(path)) {
            if (!collect(path, prefix + name + "/", o, out, error)) return false;
            continue;
        }
        if (excluded(name, o)) continue;
        auto data = read(path, error);
        if (!data) return false;
        out.push_back({prefix + name, std::move(*data)});
    }
    return true;
}

}  // namespace

std::optional<PackSummary> writePack(const std::string& dir, const std::string& out, const PackOptions& o,
                                     std::string* error) {
    if (!isFolder(dir)) {
        if (error) *error = "'" + dir + "' is not a folder";
        return std::nullopt;
    }
    std::vector<Entry> entries;
    if (!collect(dir, "", o, entries, error)) return std::nullopt;
    // Extra files are packed under the name given, and the exclude list does not apply to them.
    for (const auto& [name, path] : o.extra) {
        auto data = read(path, error);
        if (!data) return std::nullopt;
        entries.push_back({name, std::move(*data)});
    }
    // Sorted after the extras are in, so the order depends neither on how the folder was listed
    // nor on where a file came from.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

    // The date packs years since 1980 from bit 9, the month from bit 5 and the day from bit 0,
    // which gives 33 here. Month and day count from 1, so a plain 0 would be no valid date.
    constexpr std::uint32_t kDate = (0u << 9) | (1u << 5) | 1u;  // 1980-01-01, the earliest zip date
    constexpr std::uint32_t kUtf8Names = 0x0800;
    std::string zip, central;
    PackSummary sum;
    for (const Entry& e : entries) {
        // Tested before the entry is appended, so the casts of offset, size and name length below
        // lose no bits.
        if (zip.size() + e.data.size() > 0xFFFF0000u || e.name.size() > 0xFFFF) {
            if (error) *error = "the pack would exceed 4 GB or a name is too long: " + e.name;
            return std::nullopt;
        }
        // Taken before the local header is added: the central directory must point at the header,
        // not at the data.
        const auto offset = static_cast<std::uint32_t>(zip.size());
        const std::uint32_t crc = crc32(e.data);
        const auto size = static_cast<std::uint32_t>(e.data.size());
        const auto nameLen = static_cast<std::uint32_t>(e.name.size());
        put32(zip, 0x04034b50);
        put16(zip, 20);
        put16(zip, kUtf8Names);
        put16(zip, 0);  // stored
        put16(zip, 0);
        put16(zip, kDate);
        put32(zip, crc);
        // Compressed and real size are the same number, because the entry is stored.
        put32(zip, size);
        put32(zip, size);
        put16(zip, nameLen);
        put16(zip, 0);
        zip += e.name;
        zip += e.data;

        // The directory record repeats the local header's values and adds the offset. It grows in
        // its own string, because the directory has to follow the last entry.
        put32(central, 0x02014b50);
        put16(central, 20);
        put16(central, 20);
        put16(central, kUtf8Names);
        put16(central, 0);
        put16(central, 0);
        put16(central, kDate);
        put32(central, crc);
        put32(central, size);
        put32(central, size);
        put16(central, nameLen);
        put16(central, 0);  // extra
        put16(central, 0);  // comment
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        put32(central, 0);  // external attributes
        put32(central, offset);
        central += e.name;
        ++sum.files;
        sum.bytes += e.data.size();
    }
    // Must be read before the directory is appended, since the end record gives the place where
    // the directory starts.
    const auto centralAt = static_cast<std::uint32_t>(zip.size());
    zip += central;
    put32(zip, 0x06054b50);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, static_cast<std::uint32_t>(entries.size()));
    put16(zip, static_cast<std::uint32_t>(entries.size()));
    put32(zip, static_cast<std::uint32_t>(central.size()));
    put32(zip, centralAt);
    put16(zip, 0);

    // Written beside the target and renamed over it, so a failed write leaves no half pack behind.
    const std::string tmp = out + ".tmp";
    {
        // Closed before the test, because buffered bytes may reach the disk only then, and a full
        // disk would show no earlier.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(zip.data(), static_cast<std::streamsize>(zip.size()));
        f.close();
        if (!f) {
            std::remove(tmp.c_str());
            if (error) *error = "cannot write '" + out + "'";
            return std::nullopt;
        }
    }
    std::error_code ec;
    // The error_code form reports a failure through ec instead of throwing, so the temporary file
    // can still be removed.
    std::filesystem::rename(tmp, out, ec);
    if (ec) {
        std::remove(tmp.c_str());
        if (error) *error = "cannot write '" + out + "': " + ec.message();
        return std::nullopt;
    }
    return sum;
}

}  // namespace engine::assets
