// libFuzzer target of the image-information cache file. Every input is a cache file: it is
// written to a private folder and loaded with StringNodeLoad. A plain model of the format, a
// node-per-byte tree built here from the raw bytes, says whether the file is well formed and what
// every lookup must answer. When the file loads, the tree must save to exactly the bytes it was
// read from, answer lookups as the model does, keep doing so after insertions (derived from the
// input) and after a save and a reload, and save to the same bytes as the model. A failed load
// must leave the map as it was. abort() marks a broken invariant, so libFuzzer keeps the input.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "imaging/string_node.h"

namespace {

using namespace texorel;
using Bytes = std::vector<std::uint8_t>;

// ---------------------------------------------------------------------------------------------
// The model: one node per byte, keys in their order, walked with explicit stacks (a file can
// nest nodes as deep as it is long).

struct ModelNode {
    std::vector<std::uint8_t> keys;
    std::vector<std::uint32_t> slots;  // key other than 0: a child node; key 0: a value
};

struct Model {
    std::vector<ModelNode> nodes;  // nodes[0] is the root
    std::vector<std::string> values;
    std::size_t consumed = 0;  // bytes of the file the root node spans

    // Parses the file; false when it is malformed. An empty file is the empty map.
    bool Parse(const Bytes& file) {
        nodes.assign(1, {});
        values.clear();
        consumed = 0;
        if (file.empty()) return true;  // the empty map
        std::size_t at = 0;
        auto readNode = [&](std::uint32_t index) {
            if (at >= file.size()) return false;
            const std::size_t count = file[at++];
            if (file.size() - at < count) return false;
            nodes[index].keys.assign(file.begin() + static_cast<std::ptrdiff_t>(at),
                                     file.begin() + static_cast<std::ptrdiff_t>(at + count));
            nodes[index].slots.assign(count, 0);
            at += count;
            return true;
        };
        if (!readNode(0)) return false;
        struct Pending {
            std::uint32_t node;
            std::size_t next;
        };
        std::vector<Pending> stack{{0, 0}};
        while (!stack.empty()) {
            Pending& top = stack.back();
            if (top.next == nodes[top.node].keys.size()) {
                stack.pop_back();
                continue;
            }
            const std::uint32_t node = top.node;
            const std::size_t k = top.next++;
            if (nodes[node].keys[k] == 0) {
                std::size_t end = at;
                while (end < file.size() && file[end] != 0)
                    ++end;
                if (end == file.size()) return false;
                nodes[node].slots[k] = static_cast<std::uint32_t>(values.size());
                values.emplace_back(reinterpret_cast<const char*>(file.data() + at), end - at);
                at = end + 1;
            } else {
                const auto child = static_cast<std::uint32_t>(nodes.size());
                nodes.emplace_back();
                nodes[node].slots[k] = child;
                if (!readNode(child)) return false;
                stack.push_back({child, 0});
            }
        }
        consumed = at;
        return true;
    }

    // The slot of the first key equal to the byte, or nothing.
    std::optional<std::uint32_t> Find(std::uint32_t node, std::uint8_t byte) const {
        for (std::size_t k = 0; k < nodes[node].keys.size(); ++k)
            if (nodes[node].keys[k] == byte) return nodes[node].slots[k];
        return std::nullopt;
    }

    std::optional<std::string> Lookup(std::string_view key) const {
        std::uint32_t node = 0;
        for (const char c : key) {
            if (c == '\0') return std::nullopt;
            const std::optional<std::uint32_t> child = Find(node, static_cast<std::uint8_t>(c));
            if (!child) return std::nullopt;
            node = *child;
        }
        const std::optional<std::uint32_t> value = Find(node, 0);
        if (!value) return std::nullopt;
        return values[*value];
    }

    // False, changing nothing, when a node on the way would need a 256th key.
    bool Insert(std::string_view key, const std::string& value) {
        if (key.find('\0') != std::string_view::npos) return false;
        std::uint32_t node = 0;
        std::size_t i = 0;
        for (; i <= key.size(); ++i) {  // the part of the key the tree already has
            const std::uint8_t byte = i < key.size() ? static_cast<std::uint8_t>(key[i]) : 0;
            const std::optional<std::uint32_t> slot = Find(node, byte);
            if (!slot) break;
            if (byte == 0) {
                values[*slot] = value;
                return true;
            }
            node = *slot;
        }
        if (nodes[node].keys.size() >= 255) return false;
        for (; i <= key.size(); ++i) {
            const std::uint8_t byte = i < key.size() ? static_cast<std::uint8_t>(key[i]) : 0;
            nodes[node].keys.push_back(byte);
            if (byte == 0) {
                nodes[node].slots.push_back(static_cast<std::uint32_t>(values.size()));
                values.push_back(value);
            } else {
                const auto child = static_cast<std::uint32_t>(nodes.size());
                nodes[node].slots.push_back(child);
                nodes.emplace_back();
                node = child;
            }
        }
        return true;
    }

    // The file form; an empty file for a root without keys.
    Bytes Write() const {
        Bytes out;
        if (nodes[0].keys.empty()) return out;
        struct Pending {
            std::uint32_t node;
            std::size_t next;
        };
        auto writeNode = [&](std::uint32_t node) {
            out.push_back(static_cast<std::uint8_t>(nodes[node].keys.size()));
            out.insert(out.end(), nodes[node].keys.begin(), nodes[node].keys.end());
        };
        writeNode(0);
        std::vector<Pending> stack{{0, 0}};
        while (!stack.empty()) {
            Pending& top = stack.back();
            if (top.next == nodes[top.node].keys.size()) {
                stack.pop_back();
                continue;
            }
            const std::uint32_t node = top.node;
            const std::size_t k = top.next++;
            const std::uint32_t slot = nodes[node].slots[k];
            if (nodes[node].keys[k] == 0) {
                out.insert(out.end(), values[slot].begin(), values[slot].end());
                out.push_back(0);
            } else {
                writeNode(slot);
                stack.push_back({slot, 0});
            }
        }
        return out;
    }

    // Up to `limit` keys of stored values, depth-first (shadowed ones too), shortest paths only
    // up to `maxLength` bytes.
    std::vector<std::string> SomeKeys(std::size_t limit, std::size_t maxLength) const {
        std::vector<std::string> keys;
        struct Pending {
            std::uint32_t node;
            std::size_t next;
        };
        std::string path;
        std::vector<Pending> stack{{0, 0}};
        while (!stack.empty() && keys.size() < limit) {
            Pending& top = stack.back();
            if (top.next == nodes[top.node].keys.size()) {
                stack.pop_back();
                if (!path.empty() && !stack.empty()) path.pop_back();
                continue;
            }
            const std::uint32_t node = top.node;
            const std::uint8_t byte = nodes[node].keys[top.next];
            const std::uint32_t slot = nodes[node].slots[top.next++];
            if (byte == 0) {
                keys.push_back(path);
            } else if (path.size() < maxLength) {
                path.push_back(static_cast<char>(byte));
                stack.push_back({slot, 0});
            }
        }
        return keys;
    }
};

// ---------------------------------------------------------------------------------------------

struct Workspace {
    std::string folder;
    std::string input;
    std::string saved;
    std::string again;
};

// Made once per process and never destroyed: the clean-up at exit still needs the folder's name.
const Workspace& Files() {
    static const Workspace* const workspace = [] {
        auto* w = new Workspace;
        w->folder = texorel::fuzz::PrivateFolder("string_node_fuzz");
        w->input = w->folder + "/input.ndb";
        w->saved = w->folder + "/saved.ndb";
        w->again = w->folder + "/again.ndb";
        return w;
    }();
    return *workspace;
}

Bytes ReadFile(const std::string& path) {
    Bytes bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) texorel::fuzz::Broken("cannot read a saved file", __FILE__, __LINE__);
    std::uint8_t chunk[65536];
    ssize_t n = 0;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    ::close(fd);
    return bytes;
}

// The tree answers as the model for the keys, for their prefixes and for keys one byte longer.
void CheckLookups(const StringNodeDb& db, const Model& model,
                  const std::vector<std::string>& keys) {
    auto same = [&](std::string_view key) {
        const std::optional<std::string_view> got = StringNodeLookup(db, key);
        const std::optional<std::string> want = model.Lookup(key);
        CHECK(got.has_value() == want.has_value());
        if (got) CHECK(*got == *want);
    };
    for (const std::string& key : keys) {
        same(key);
        same(key + "\x01");
        same(key + "z");
        if (!key.empty()) same(std::string_view(key).substr(0, key.size() - 1));
        if (key.size() > 2) same(std::string_view(key).substr(0, key.size() / 2));
    }
    same("");
    same(std::string_view("\0", 1));
}

// Keys to insert, taken from the input: existing keys made longer or cut, their values replaced,
// and a few bytes of the input as keys of their own.
std::vector<std::pair<std::string, std::string>> Inserts(const Bytes& input,
                                                         const std::vector<std::string>& keys) {
    std::vector<std::pair<std::string, std::string>> inserts;
    std::uint32_t state = 2166136261u;
    for (std::uint8_t byte : input)
        state = (state ^ byte) * 16777619u;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    for (std::size_t i = 0; i < keys.size() && inserts.size() < 24; i += 1 + next() % 3) {
        const std::string& key = keys[i];
        const std::string value = "v" + std::to_string(next() % 1000);
        switch (next() % 4) {
            case 0:
                inserts.emplace_back(key, value);  // a replacement
                break;
            case 1:
                inserts.emplace_back(key + static_cast<char>(1 + next() % 255), value);
                break;
            case 2:
                inserts.emplace_back(key.substr(0, next() % (key.size() + 1)), value);
                break;
            default: {
                std::string changed = key;
                if (!changed.empty())
                    changed[next() % changed.size()] = static_cast<char>(1 + next() % 255);
                inserts.emplace_back(changed, value);
            }
        }
    }
    for (std::size_t at = 0; at + 4 <= input.size() && inserts.size() < 32;
         at += input.size() / 4) {
        std::string key;
        for (std::size_t k = at; k < at + 4; ++k)
            key.push_back(static_cast<char>(input[k] ? input[k] : 'x'));
        inserts.emplace_back(key, "");
    }
    return inserts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Workspace& files = Files();
    const Bytes input(data, data + size);
    texorel::fuzz::WriteWholeFile(files.input, input);

    Model model;
    const bool wellFormed = model.Parse(input);

    StringNodeDb db;
    CHECK(StringNodeInsert(db, "sentinel", "kept"));
    const int loaded = StringNodeLoad(db, files.input);
    CHECK(loaded == (wellFormed ? 0 : -1));
    if (!wellFormed) {
        CHECK(db.Size() == 1);
        CHECK(StringNodeLookup(db, "sentinel") == "kept");
        return 0;
    }
    CHECK(db.Size() == model.values.size());
    CHECK(db.Empty() == model.nodes[0].keys.empty());

    // Saved as read: the bytes the root spans, or nothing for an empty root.
    CHECK(StringNodeSave(db, files.saved) == 0);
    const Bytes saved = ReadFile(files.saved);
    const Bytes read(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(model.consumed));
    CHECK(saved == (model.nodes[0].keys.empty() ? Bytes() : read));
    CHECK(saved == model.Write());

    const std::vector<std::string> keys = model.SomeKeys(200, 4096);
    CheckLookups(db, model, keys);

    // Insertions into the loaded tree split its chains, fill and grow its nodes.
    for (const auto& [key, value] : Inserts(input, keys)) {
        const bool stored = StringNodeInsert(db, key, value);
        CHECK(stored == model.Insert(key, value));
    }
    CHECK(db.Size() == model.values.size());
    CheckLookups(db, model, model.SomeKeys(200, 4096));
    CHECK(StringNodeSave(db, files.saved) == 0);
    const Bytes changed = ReadFile(files.saved);
    CHECK(changed == model.Write());

    // A reload of what was saved answers the same and saves the same bytes.
    StringNodeDb again;
    CHECK(StringNodeLoad(again, files.saved) == 0);
    CHECK(again.Size() == db.Size());
    CheckLookups(again, model, model.SomeKeys(100, 4096));
    CHECK(StringNodeSave(again, files.again) == 0);
    CHECK(ReadFile(files.again) == changed);
    return 0;
}
