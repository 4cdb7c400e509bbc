// A map from byte strings to values, kept as a tree of nodes keyed byte by byte. A node holds up
// to 255 keys, each the next byte of the stored strings, in the order the branches were first
// added (not sorted). A key other than 0 leads to a child node; the key 0 holds the value of the
// string that ends at that node. Lookups walk one node per key byte and scan each node's keys in
// their order.
//
// One class template serves two maps: the image-information cache (StringNodeDb, texts owned by
// the tree and saved to a file) and the panels' icons by extension (handles the tree stores but
// never owns; never saved). A tree of std::string_view values is a tree of texts: it keeps its own
// copy of every text it is given, and a replaced text is released. Any other value type is kept as
// it is; replacing one simply overwrites it, so whatever a handle names is left alone.
//
// In memory, most nodes of such a tree are links of a chain: a node with one key that is not 0
// (the part of a path no other stored path shares). A chain is kept as a run of bytes in the file
// form of its nodes (01 k 01 k ...) hanging from the key before it, so that loading and saving
// copy it whole. Every other node is a block of keys side by side in a pool; a node that outgrows
// its block moves to a larger one (blocks come in powers of two, and freed ones are reused).
// Chains and texts live in one byte store per tree (a loaded file becomes that store), so nothing
// is allocated per node or per text, and nothing (building, walking, saving, freeing,
// destruction) recurses: a loaded tree can be millions of nodes deep.
//
// File form (StringNodeDb only): the root node written depth-first, no header, nothing after it.
// A node is its count byte and its key bytes, then for each key in order either the child node
// (key other than 0) or the value as a NUL-terminated string (key 0). Example: "ab" = "1" and
// "ac" = "2", stored in that order, give 01 61 02 62 63 01 00 31 00 01 00 32 00.
// - An empty map is saved as an empty file, and an empty file loads as an empty map.
// - A count of 0 in a file is a node without keys: nothing can be found through it. It is kept,
//   so it is written back as it was read (a root without keys is the empty map).
// - Bytes after the root node are ignored.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace texorel {

// The most keys one node can hold: the count is a single byte in the file.
inline constexpr int kStringNodeMaxKeys = 255;

namespace string_node_detail {

inline constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

template <typename Value>
inline constexpr bool kIsText = std::is_same_v<Value, std::string_view>;

// The bytes of chains and texts: one block, addressed by offsets so that it can grow.
class ByteStore {
  public:
    ByteStore() = default;
    ByteStore(ByteStore&& other) noexcept { *this = std::move(other); }
    ByteStore& operator=(ByteStore&& other) noexcept {
        data_ = std::move(other.data_);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        return *this;
    }

    // Room for `length` more bytes at the end; gives their offset. Moves the store when it grows.
    std::uint32_t Append(std::size_t length) {
        if (length > capacity_ - size_) {
            const std::size_t capacity = std::max({2 * capacity_, size_ + length, kMinimum});
            auto data = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
            if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
            data_ = std::move(data);
            capacity_ = capacity;
        }
        const auto offset = static_cast<std::uint32_t>(size_);
        size_ += length;
        return offset;
    }
    // Takes over a block whose first `length` bytes are in use.
    void Adopt(std::unique_ptr<std::uint8_t[]> data, std::size_t length) {
        data_ = std::move(data);
        size_ = capacity_ = length;
    }
    std::uint8_t* At(std::uint32_t offset) { return data_.get() + offset; }
    const std::uint8_t* At(std::uint32_t offset) const { return data_.get() + offset; }
    std::size_t Size() const { return size_; }
    std::size_t Capacity() const { return capacity_; }

  private:
    static constexpr std::size_t kMinimum = 64 * 1024;
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace string_node_detail

template <typename Value>
class StringNodeTree;
template <typename Value>
struct StringNodeSlot;

// A node of a tree, as a handle for walking it; the null handle stands for no node, and so does a
// node without keys (nothing can be found through either). A handle is valid until its tree next
// changes.
class StringNode {
  public:
    constexpr StringNode() = default;
    explicit operator bool() const { return count_ > 0 || via_ != kNone; }
    bool operator==(const StringNode&) const = default;

  private:
    template <typename>
    friend class StringNodeTree;
    template <typename Value>
    friend StringNodeSlot<Value> StringNodeFindChild(const StringNodeTree<Value>& tree,
                                                     StringNode node, std::uint8_t byte);
    static constexpr std::uint32_t kNone = string_node_detail::kNone;
    std::uint32_t first_ = kNone;  // a node with a block of keys: its first key,
    std::uint32_t count_ = 0;      // and how many it has
    std::uint32_t via_ = kNone;    // a link of a chain: the key the chain hangs from, and the
    std::uint32_t depth_ = 0;      // link's place in it (past its end: a leaf's value node)
};

// What a node holds for one key byte: the child node for a byte other than 0, the value for the
// byte 0. Both empty when the node lacks the byte.
template <typename Value>
struct StringNodeSlot {
    StringNode child;
    std::optional<Value> value;
};

template <typename Value>
StringNodeSlot<Value> StringNodeFindChild(const StringNodeTree<Value>& tree, StringNode node,
                                          std::uint8_t byte);
template <typename Value>
std::optional<Value> StringNodeLookup(const StringNodeTree<Value>& tree, std::string_view key);
template <typename Value>
bool StringNodeInsert(StringNodeTree<Value>& tree, std::string_view key,
                      std::type_identity_t<Value> value);
template <typename Value>
void StringNodeFree(StringNodeTree<Value>& tree);

template <typename Value>
class StringNodeTree {
  public:
    // The root node; null while the map is empty.
    StringNode Root() const { return Block(root_); }
    // The keys of a node in their order (empty for a null node).
    std::string Keys(StringNode node) const;
    // The number of values stored.
    std::size_t Size() const { return count_; }
    bool Empty() const { return root_.count == 0; }
    // The bytes held for chains and texts, released ones included until they are reclaimed.
    std::size_t StoreBytes() const { return bytes_.Capacity(); }

  private:
    static constexpr bool kText = string_node_detail::kIsText<Value>;
    static constexpr std::uint32_t kNone = string_node_detail::kNone;
    static constexpr std::uint16_t kLeaf = 0xFFFF;  // a targetCapacity no block has

    // Where a node's keys lie: `count` keys from `first` on, in a block of `capacity`.
    struct NodeRef {
        std::uint32_t first = kNone;
        std::uint8_t count = 0;
        std::uint16_t capacity = 0;
    };

    // One key of a node with a block of keys, of one of three kinds:
    // - the byte 0: the value. A text lies at `bytes` in the store, `length` long and followed by
    //   a NUL byte, and `target` is 0 once it is set; any other value is values_[target].
    // - a branch: a byte other than 0, the chain after it at `bytes` in file form (01 k per
    //   node), `length` nodes long, and the node after the chain in `target`, `targetCount` and
    //   `targetCapacity`.
    // - a leaf: as a branch, but the node after the chain holds only a value (most stored strings
    //   end so). A text follows its chain in the store in file form, 01 00 and the text and a
    //   NUL byte, so the whole rest of the string is one run of bytes; `target` is the text's
    //   length. Any other value is values_[target]. `targetCapacity` is kLeaf.
    struct Key {
        std::uint32_t bytes;
        std::uint32_t length;
        std::uint32_t target;
        std::uint8_t byte;
        std::uint8_t targetCount;
        std::uint16_t targetCapacity;

        bool Leaf() const { return targetCapacity == kLeaf; }
        NodeRef Target() const { return {target, targetCount, targetCapacity}; }
        void SetTarget(NodeRef node) {
            target = node.first;
            targetCount = node.count;
            targetCapacity = node.capacity;
        }
    };

    static StringNode Block(NodeRef node) {
        StringNode handle;
        handle.first_ = node.first;
        handle.count_ = node.count;
        return handle;
    }
    StringNode NodeAfter(std::uint32_t key) const;
    const std::uint8_t* Chain(const Key& key) const { return bytes_.At(key.bytes); }
    // The bytes of the store the key uses, in file form (except a value's key byte and count).
    std::size_t RunLength(const Key& key) const;
    std::uint32_t AllocateBlock(unsigned capacity);
    void FreeBlock(std::uint32_t first, unsigned capacity);
    Key NewBranch(std::string_view rest, std::uint8_t byte, Value& value);
    void Unfold(std::uint32_t key);
    void SetValue(Key& key, Value& value);
    Value Get(const Key& key) const;
    Value LeafValue(const Key& key) const;
    void Reclaim();

    std::vector<Key> keys_;
    std::vector<std::uint32_t> freeBlocks_[9];  // by capacity 1, 2, 4 ... 256
    std::vector<Value> values_;                 // values other than texts
    string_node_detail::ByteStore bytes_;
    std::size_t liveBytes_ = 0;  // bytes of the store that chains and texts still use
    std::size_t count_ = 0;      // values stored
    NodeRef root_;

    friend StringNodeSlot<Value> StringNodeFindChild<Value>(const StringNodeTree<Value>&,
                                                            StringNode, std::uint8_t);
    friend std::optional<Value> StringNodeLookup<Value>(const StringNodeTree<Value>&,
                                                        std::string_view);
    friend bool StringNodeInsert<Value>(StringNodeTree<Value>&, std::string_view,
                                        std::type_identity_t<Value>);
    friend void StringNodeFree<Value>(StringNodeTree<Value>&);
    friend class StringNodeFile;
};

// For a null node, a node without keys or one without the byte: both fields empty. Otherwise the
// first key equal to the byte decides.
template <typename Value>
StringNodeSlot<Value> StringNodeFindChild(const StringNodeTree<Value>& tree, StringNode node,
                                          std::uint8_t byte) {
    if (node.via_ != string_node_detail::kNone) {
        const auto& key = tree.keys_[node.via_];
        if (node.depth_ == key.length) {  // the node after a leaf's chain: the value only
            if (byte != 0) return {};
            return {StringNode(), tree.LeafValue(key)};
        }
        // A link of a chain: one key.
        if (byte == 0 || tree.Chain(key)[2 * node.depth_ + 1] != byte) return {};
        if (node.depth_ + 1 == key.length && !key.Leaf())
            return {tree.Block(key.Target()), std::nullopt};
        StringNode child = node;
        ++child.depth_;
        return {child, std::nullopt};
    }
    for (std::uint32_t k = node.first_; k < node.first_ + node.count_; ++k) {
        if (tree.keys_[k].byte != byte) continue;
        if (byte == 0) return {StringNode(), tree.Get(tree.keys_[k])};
        return {tree.NodeAfter(k), std::nullopt};
    }
    return {};
}

// The value stored under the key, or nothing. A text is a view into the tree, valid until the
// tree next changes. A key holding a 0 byte is never stored, so it finds nothing.
template <typename Value>
std::optional<Value> StringNodeLookup(const StringNodeTree<Value>& tree, std::string_view key) {
    auto node = tree.root_;
    std::size_t i = 0;
    for (;;) {
        if (node.count == 0) return std::nullopt;
        std::uint8_t byte = 0;
        if (i < key.size()) {
            byte = static_cast<std::uint8_t>(key[i]);
            if (byte == 0) return std::nullopt;
        }
        const auto* found = tree.keys_.data() + node.first;
        const auto* end = found + node.count;
        while (found != end && found->byte != byte)
            ++found;
        if (found == end) return std::nullopt;
        if (byte == 0) return tree.Get(*found);
        ++i;
        // The key must go on through the whole chain: a link has no key 0.
        if (key.size() - i < found->length) return std::nullopt;
        const std::uint8_t* chain = tree.Chain(*found);
        for (std::uint32_t p = 0; p < found->length; ++p, ++i)
            if (static_cast<std::uint8_t>(key[i]) != chain[2 * p + 1]) return std::nullopt;
        if (found->Leaf()) {
            if (i != key.size()) return std::nullopt;
            return tree.LeafValue(*found);
        }
        node = found->Target();
    }
}

// Stores the value under the key, creating nodes as needed; a value already stored there is
// replaced. New branches go after a node's existing keys. False, with the tree unchanged, when the
// key holds a 0 byte, when a text holds a 0 byte (neither could be written to the file), or when
// the key needs a new branch in a node that already has 255 keys.
template <typename Value>
bool StringNodeInsert(StringNodeTree<Value>& tree, std::string_view key,
                      std::type_identity_t<Value> value) {
    using Tree = StringNodeTree<Value>;
    using NodeRef = typename Tree::NodeRef;
    constexpr std::uint32_t kNone = string_node_detail::kNone;
    if (key.find('\0') != std::string_view::npos) return false;
    std::size_t textSize = 0;
    if constexpr (string_node_detail::kIsText<Value>) {
        if (value.find('\0') != std::string_view::npos) return false;
        textSize = value.size() + 3;
    }
    // Offsets and indices are 32 bits; kNone is never a valid one.
    constexpr std::size_t kLimit = kNone / 2;
    if (key.size() >= kLimit || tree.keys_.size() + 256 + 2 >= kLimit ||
        tree.bytes_.Size() + 2 * key.size() + textSize >= kLimit || tree.count_ + 1 >= kLimit)
        return false;

    // The key that holds the current node: kNone for the root. Indices, not addresses: the pool
    // moves as it grows.
    std::uint32_t holder = kNone;
    std::size_t i = 0;
    for (;;) {
        const std::uint8_t byte = i < key.size() ? static_cast<std::uint8_t>(key[i]) : 0;
        NodeRef node = holder == kNone ? tree.root_ : tree.keys_[holder].Target();
        std::uint32_t found = node.first;
        const std::uint32_t end = node.first + node.count;
        while (found != end && tree.keys_[found].byte != byte)
            ++found;
        if (found == end) {
            // Nothing has changed yet: every node before this one already had its byte.
            if (node.count >= kStringNodeMaxKeys) return false;
            const auto added = tree.NewBranch(key.substr(i < key.size() ? i + 1 : i), byte, value);
            if (node.count == node.capacity) {  // move to a block twice as large
                const unsigned capacity = std::bit_ceil(node.count + 1u);
                const std::uint32_t first = tree.AllocateBlock(capacity);
                if (node.count > 0)
                    std::copy_n(tree.keys_.begin() + node.first, node.count,
                                tree.keys_.begin() + first);
                tree.FreeBlock(node.first, node.capacity);
                node.first = first;
                node.capacity = static_cast<std::uint16_t>(capacity);
            }
            tree.keys_[node.first + node.count] = added;
            ++node.count;
            if (holder == kNone)
                tree.root_ = node;
            else
                tree.keys_[holder].SetTarget(node);
            tree.Reclaim();
            return true;
        }
        if (byte == 0) {
            tree.SetValue(tree.keys_[found], value);
            tree.Reclaim();
            return true;
        }
        ++i;
        const std::uint32_t pairs = tree.keys_[found].length;
        for (std::uint32_t p = 0; p < pairs; ++p, ++i) {
            const std::uint8_t link = tree.Chain(tree.keys_[found])[2 * p + 1];
            const std::uint8_t next = i < key.size() ? static_cast<std::uint8_t>(key[i]) : 0;
            if (next == link) continue;
            // The key leaves the chain at link p: that node gets a second key and a block of
            // two, its old key first with the rest of the chain (and of a leaf's bytes), and the
            // chain before it ends there. The link's two bytes in the store are no longer used.
            auto old = tree.keys_[found];
            old.bytes += 2 * (p + 1);
            old.length = pairs - p - 1;
            old.byte = link;
            const auto added = tree.NewBranch(key.substr(i < key.size() ? i + 1 : i), next, value);
            const std::uint32_t block = tree.AllocateBlock(2);
            tree.keys_[block] = old;
            tree.keys_[block + 1] = added;
            tree.keys_[found].length = p;
            tree.keys_[found].SetTarget({block, 2, 2});
            tree.liveBytes_ -= 2;
            tree.Reclaim();
            return true;
        }
        // Through the whole chain: the key goes on below it (or ends at a leaf's value).
        if (tree.keys_[found].Leaf()) tree.Unfold(found);
        holder = found;
    }
}

// Releases the whole tree, its values included; the map is then empty.
template <typename Value>
void StringNodeFree(StringNodeTree<Value>& tree) {
    tree = StringNodeTree<Value>();
}

template <typename Value>
std::string StringNodeTree<Value>::Keys(StringNode node) const {
    if (node.via_ != kNone) {
        const Key& key = keys_[node.via_];
        if (node.depth_ == key.length) return std::string(1, '\0');
        return std::string(1, static_cast<char>(Chain(key)[2 * node.depth_ + 1]));
    }
    std::string out;
    for (std::uint32_t k = node.first_; k < node.first_ + node.count_; ++k)
        out.push_back(static_cast<char>(keys_[k].byte));
    return out;
}

template <typename Value>
StringNode StringNodeTree<Value>::NodeAfter(std::uint32_t key) const {
    if (keys_[key].length == 0 && !keys_[key].Leaf()) return Block(keys_[key].Target());
    StringNode node;
    node.via_ = key;
    return node;
}

template <typename Value>
std::size_t StringNodeTree<Value>::RunLength(const Key& key) const {
    if (key.byte == 0) return kText ? key.length + std::size_t{1} : 0;
    const std::size_t chain = 2 * std::size_t{key.length};
    return kText && key.Leaf() ? chain + 2 + key.target + 1 : chain;
}

// A block of keys of the given capacity (a power of two up to 256), reused when one is free.
template <typename Value>
std::uint32_t StringNodeTree<Value>::AllocateBlock(unsigned capacity) {
    std::vector<std::uint32_t>& free = freeBlocks_[std::countr_zero(capacity)];
    if (!free.empty()) {
        const std::uint32_t first = free.back();
        free.pop_back();
        return first;
    }
    const auto first = static_cast<std::uint32_t>(keys_.size());
    keys_.resize(keys_.size() + capacity);
    return first;
}

// Keeps a block for reuse, as pieces of power-of-two sizes (a loaded node's block has exactly
// its count of keys).
template <typename Value>
void StringNodeTree<Value>::FreeBlock(std::uint32_t first, unsigned capacity) {
    for (unsigned piece = 256; piece > 0; piece >>= 1) {
        if (!(capacity & piece)) continue;
        freeBlocks_[std::countr_zero(piece)].push_back(first);
        first += piece;
    }
}

// The key for the byte with the rest of the string: a leaf, or for the byte 0 just the value.
template <typename Value>
typename StringNodeTree<Value>::Key StringNodeTree<Value>::NewBranch(std::string_view rest,
                                                                     std::uint8_t byte,
                                                                     Value& value) {
    ++count_;
    if (byte == 0) {
        Key end{0, 0, kNone, 0, 0, 0};
        SetValue(end, value);
        return end;
    }
    std::size_t run = 2 * rest.size();
    if constexpr (kText) run += 2 + value.size() + 1;
    const std::uint32_t offset = bytes_.Append(run);
    std::uint8_t* out = bytes_.At(offset);
    for (std::size_t p = 0; p < rest.size(); ++p) {
        out[2 * p] = 1;
        out[2 * p + 1] = static_cast<std::uint8_t>(rest[p]);
    }
    liveBytes_ += run;
    Key leaf{offset, static_cast<std::uint32_t>(rest.size()), 0, byte, 0, kLeaf};
    if constexpr (kText) {
        out += 2 * rest.size();
        out[0] = 1;
        out[1] = 0;
        std::memcpy(out + 2, value.data(), value.size());
        out[2 + value.size()] = 0;
        leaf.target = static_cast<std::uint32_t>(value.size());
    } else {
        leaf.target = static_cast<std::uint32_t>(values_.size());
        values_.push_back(std::move(value));
    }
    return leaf;
}

// Turns a leaf into a branch whose chain ends at a node of one key, the byte 0 with the value,
// so that the node can take more keys. A text stays where it is.
template <typename Value>
void StringNodeTree<Value>::Unfold(std::uint32_t key) {
    Key end{0, 0, keys_[key].target, 0, 0, 0};
    if constexpr (kText) {
        end.bytes = keys_[key].bytes + 2 * keys_[key].length + 2;
        end.length = keys_[key].target;
        end.target = 0;
        liveBytes_ -= 2;  // the 01 00 between the chain and the text
    }
    const std::uint32_t block = AllocateBlock(1);
    keys_[block] = end;
    keys_[key].SetTarget({block, 1, 1});
}

// Stores the value in the slot of a key 0, releasing the one it held.
template <typename Value>
void StringNodeTree<Value>::SetValue(Key& key, Value& value) {
    if constexpr (kText) {
        // A released text's bytes stay in the store until Reclaim finds them too many.
        if (key.target != kNone) liveBytes_ -= key.length + std::size_t{1};
        key.bytes = bytes_.Append(value.size() + 1);
        std::memcpy(bytes_.At(key.bytes), value.data(), value.size());
        bytes_.At(key.bytes)[value.size()] = 0;
        key.length = static_cast<std::uint32_t>(value.size());
        key.target = 0;
        liveBytes_ += value.size() + 1;
    } else if (key.target == kNone) {
        key.target = static_cast<std::uint32_t>(values_.size());
        values_.push_back(std::move(value));
    } else {
        values_[key.target] = std::move(value);
    }
}

template <typename Value>
Value StringNodeTree<Value>::Get(const Key& key) const {
    if constexpr (kText)
        return std::string_view(reinterpret_cast<const char*>(bytes_.At(key.bytes)), key.length);
    else
        return values_[key.target];
}

template <typename Value>
Value StringNodeTree<Value>::LeafValue(const Key& key) const {
    if constexpr (kText)
        return std::string_view(
            reinterpret_cast<const char*>(bytes_.At(key.bytes + 2 * key.length + 2)), key.target);
    else
        return values_[key.target];
}

// Once the released bytes of the store outweigh the used ones, copies every chain and text still
// in use into a new store. Runs only between insertions, when every key describes the tree as it
// is.
template <typename Value>
void StringNodeTree<Value>::Reclaim() {
    if (bytes_.Size() - liveBytes_ <= liveBytes_ + (std::size_t{1} << 20)) return;
    string_node_detail::ByteStore fresh;
    // Only the keys reachable from the root are in use; freed blocks are skipped with them.
    std::vector<NodeRef> stack;
    if (root_.count > 0) stack.push_back(root_);
    while (!stack.empty()) {
        const NodeRef node = stack.back();
        stack.pop_back();
        for (std::uint32_t k = node.first; k < node.first + node.count; ++k) {
            Key& key = keys_[k];
            if (key.byte != 0 && !key.Leaf() && key.targetCount > 0) stack.push_back(key.Target());
            const std::size_t length = RunLength(key);
            if (length == 0) continue;
            const std::uint32_t offset = fresh.Append(length);
            std::memcpy(fresh.At(offset), bytes_.At(key.bytes), length);
            key.bytes = offset;
        }
    }
    bytes_ = std::move(fresh);
}

// The image-information map: full object path -> ImageInfoRecord text.
using StringNodeDb = StringNodeTree<std::string_view>;
extern template class StringNodeTree<std::string_view>;

// The largest file StringNodeLoad reads. A tree takes at most about 20 bytes of memory per file
// byte, so this bounds what any file can cost; the cache itself is discarded at start-up long
// before it grows this large.
inline constexpr std::uint64_t kStringNodeMaxFileBytes = 64ull << 20;

// 0 loaded (an empty file gives an empty map); -1 the file cannot be opened or read, is larger
// than kStringNodeMaxFileBytes, or is malformed: a node or value that runs past the end of the
// file. On -1 the map is unchanged.
int StringNodeLoad(StringNodeDb& db, std::string_view path);

// 0 written; -1 the file could not be written completely, in which case a file that was there
// before is left as it was. The tree is written to "<path>.tmp" in the same folder first and
// then renamed over the old file.
int StringNodeSave(const StringNodeDb& db, std::string_view path);

// The value of the decimal digits at the start of the text; 0 when it does not start with one.
// The number ends at the first character that is not a digit (a space, a minus sign, the end of
// the text). A value beyond 64 bits wraps around.
std::uint64_t ParseDecimal64(std::string_view text);

}  // namespace texorel
