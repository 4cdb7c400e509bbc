#include "imaging/string_node.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/drive_map.h"
#include "platform/file.h"

namespace texorel {

template class StringNodeTree<std::string_view>;

// Reads and writes the file form of a StringNodeDb. Both directions walk the tree with a stack of
// their own instead of recursing: a file of nested nodes can be millions of levels deep.
class StringNodeFile {
  public:
    using Tree = StringNodeDb;
    using Key = Tree::Key;
    using NodeRef = Tree::NodeRef;
    static constexpr std::uint32_t kNone = Tree::kNone;

    // Fills an empty tree from the bytes, which the tree takes over; false when they are
    // malformed.
    static bool Parse(std::unique_ptr<std::uint8_t[]> bytes, std::size_t size, Tree& tree);
    // The file form of the tree and its length.
    static std::pair<std::unique_ptr<std::uint8_t[]>, std::size_t> Serialize(const Tree& tree);
};

namespace {

// The length of the chain of one-key nodes at the start of the bytes (pairs 01 k with k other
// than 0), in nodes. Sixteen bytes at a time where the processor allows, so that a chain costs
// about one hard-to-predict branch rather than one a node.
std::size_t ChainLength(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i ones = _mm_set1_epi8(1);
    const __m128i zeros = _mm_setzero_si128();
    while (size - at >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        // Bit i of a mask for byte i: counts sit at even places, keys at odd ones.
        const auto isOne = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, ones)));
        const auto isZero = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zeros)));
        const unsigned bad = (~isOne & 0x5555u) | (isZero & 0xAAAAu);
        if (bad != 0) return (at + static_cast<std::size_t>(std::countr_zero(bad))) / 2;
        at += 16;
    }
#endif
    while (size - at >= 2 && data[at] == 1 && data[at + 1] != 0)
        at += 2;
    return at / 2;
}

}  // namespace

bool StringNodeFile::Parse(std::unique_ptr<std::uint8_t[]> bytes, std::size_t size, Tree& tree) {
    const std::uint8_t* const data = bytes.get();
    std::vector<Key>& keys = tree.keys_;
    keys.reserve(size / 16 + 256);
    std::size_t position = 0;

    // Reads the count and the keys of a node with a block at the position into the pool; false
    // when they run past the end of the file. A node's block holds exactly its keys.
    auto readNode = [&](NodeRef& node) {
        if (position >= size) return false;
        const std::size_t count = data[position++];
        if (size - position < count) return false;
        node.first = count > 0 ? static_cast<std::uint32_t>(keys.size()) : kNone;
        node.count = static_cast<std::uint8_t>(count);
        node.capacity = static_cast<std::uint16_t>(count);
        for (std::size_t k = 0; k < count; ++k)
            keys.push_back({0, 0, kNone, data[position + k], 0, 0});
        position += count;
        return true;
    };

    NodeRef root;
    if (!readNode(root)) return false;
    // Nodes whose keys have been read and whose slots are still to be filled: the keys
    // [next, end) of the pool.
    struct Pending {
        std::uint32_t next;
        std::uint32_t end;
    };
    std::vector<Pending> stack;
    if (root.count > 0) stack.push_back({root.first, root.first + root.count});
    std::size_t liveBytes = 0;
    std::size_t count = 0;
    while (!stack.empty()) {
        const std::uint32_t k = stack.back().next++;
        // A node whose last slot is being filled is done: dropping it now keeps the stack as
        // short as the number of unfinished nodes.
        if (stack.back().next == stack.back().end) stack.pop_back();
        if (keys[k].byte == 0) {
            const void* nul = std::memchr(data + position, 0, size - position);
            if (!nul) return false;
            const auto length =
                static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - (data + position));
            keys[k].bytes = static_cast<std::uint32_t>(position);
            keys[k].length = static_cast<std::uint32_t>(length);
            keys[k].target = 0;  // holds a text
            position += length + 1;
            liveBytes += length + 1;
            ++count;
        } else {
            const std::size_t pairs = ChainLength(data + position, size - position);
            const std::size_t start = position;
            keys[k].bytes = static_cast<std::uint32_t>(position);
            keys[k].length = static_cast<std::uint32_t>(pairs);
            position += 2 * pairs;
            if (size - position >= 2 && data[position] == 1 && data[position + 1] == 0) {
                // A leaf: the chain ends at a node that holds only a value.
                const void* nul = std::memchr(data + position + 2, 0, size - position - 2);
                if (!nul) return false;
                const auto length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) -
                                                             (data + position + 2));
                keys[k].target = static_cast<std::uint32_t>(length);
                keys[k].targetCapacity = Tree::kLeaf;
                position += 2 + length + 1;
                liveBytes += position - start;
                ++count;
                continue;
            }
            liveBytes += 2 * pairs;
            NodeRef node;
            if (!readNode(node)) return false;
            keys[k].SetTarget(node);
            if (node.count > 0) stack.push_back({node.first, node.first + node.count});
        }
    }
    tree.root_ = root;
    tree.liveBytes_ = liveBytes;
    tree.count_ = count;
    tree.bytes_.Adopt(std::move(bytes), size);
    return true;
}

std::pair<std::unique_ptr<std::uint8_t[]>, std::size_t> StringNodeFile::Serialize(
    const Tree& tree) {
    if (tree.root_.count == 0) return {nullptr, 0};  // the empty map: an empty file
    // Every key adds at most its own byte and the count of the node after it.
    auto bytes =
        std::make_unique_for_overwrite<std::uint8_t[]>(tree.liveBytes_ + 2 * tree.keys_.size() + 1);
    std::uint8_t* out = bytes.get();
    const std::vector<Key>& keys = tree.keys_;
    auto writeNode = [&](NodeRef node) {
        *out++ = node.count;
        for (std::uint32_t k = node.first; k < node.first + node.count; ++k) {
            const Key& key = keys[k];
            *out++ = key.byte;
            // The key's chain or text and the node after it are needed next. In a tree built by
            // insertions they lie far from each other and from this node; asking for all of them
            // now lets the waits overlap.
            __builtin_prefetch(tree.bytes_.At(key.bytes));
            if (key.byte != 0 && !key.Leaf() && key.targetCount > 0)
                __builtin_prefetch(&keys[key.target]);
        }
    };

    // Per unfinished node, the keys [next, end) whose slots are still to be written.
    struct Pending {
        std::uint32_t next;
        std::uint32_t end;
    };
    std::vector<Pending> stack;
    writeNode(tree.root_);
    stack.push_back({tree.root_.first, tree.root_.first + tree.root_.count});
    while (!stack.empty()) {
        const Key& key = keys[stack.back().next++];
        if (stack.back().next == stack.back().end) stack.pop_back();
        const std::uint8_t* from = tree.bytes_.At(key.bytes);
        if (key.byte == 0 || key.Leaf()) {
            // A text with its NUL; a leaf's chain, its value node and its text.
            const std::size_t length = tree.RunLength(key);
            std::memcpy(out, from, length);
            out += length;
        } else {
            std::memcpy(out, from, 2 * std::size_t{key.length});
            out += 2 * std::size_t{key.length};
            writeNode(key.Target());
            if (key.targetCount > 0)
                stack.push_back({key.target, key.target + std::uint32_t{key.targetCount}});
        }
    }
    const auto length = static_cast<std::size_t>(out - bytes.get());
    return {std::move(bytes), length};
}

int StringNodeLoad(StringNodeDb& db, std::string_view path) {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
    {
        const std::optional<platform::File> file =
            platform::File::Open(path, platform::OpenMode::Read);
        if (!file) return -1;
        const std::optional<std::uint64_t> fileSize = file->Size();
        if (!fileSize || *fileSize > kStringNodeMaxFileBytes) return -1;
        size = static_cast<std::size_t>(*fileSize);
        data = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        if (!file->ReadExactAt(0, data.get(), size)) return -1;
    }
    StringNodeDb loaded;
    if (size > 0 && !StringNodeFile::Parse(std::move(data), size, loaded)) return -1;
    db = std::move(loaded);
    return 0;
}

int StringNodeSave(const StringNodeDb& db, std::string_view path) {
    const auto [bytes, length] = StringNodeFile::Serialize(db);
    const std::string temporary = std::string(path) + ".tmp";
    const std::optional<std::string> nativeTemporary = platform::NativePath(temporary);
    const std::optional<std::string> nativePath = platform::NativePath(path);
    if (!nativeTemporary || !nativePath) return -1;
    {
        std::optional<platform::File> file =
            platform::File::Open(temporary, platform::OpenMode::CreateTruncate);
        if (!file) return -1;
        if (!file->WriteExactAt(0, bytes.get(), length)) {
            platform::RemoveFile(temporary);
            return -1;
        }
    }
    // The rename replaces the old file in one step: a reader sees the old tree or the new one,
    // never a part of either.
    if (std::rename(nativeTemporary->c_str(), nativePath->c_str()) != 0) {
        platform::RemoveFile(temporary);
        return -1;
    }
    return 0;
}

std::uint64_t ParseDecimal64(std::string_view text) {
    std::uint64_t value = 0;  // unsigned, so a value beyond 64 bits wraps instead of overflowing
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

}  // namespace texorel
