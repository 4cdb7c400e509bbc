#include "imaging/string_node.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace texorel {
namespace {

using test::Bytes;

Bytes BytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The node reached from the root along the key bytes.
template <typename Value>
StringNode NodeAt(const StringNodeTree<Value>& tree, std::string_view path) {
    StringNode node = tree.Root();
    for (char c : path)
        node = StringNodeFindChild(tree, node, static_cast<std::uint8_t>(c)).child;
    return node;
}

TEST(StringNode, StoresLooksUpAndReplaces) {
    StringNodeDb db;
    EXPECT_TRUE(db.Empty());
    EXPECT_EQ(StringNodeLookup(db, "C:\\a.bmp"), std::nullopt);
    ASSERT_TRUE(StringNodeInsert(db, "C:\\a.bmp", "1 2 3"));
    ASSERT_TRUE(StringNodeInsert(db, "C:\\a.bmp.mmp::x", "4"));
    ASSERT_TRUE(StringNodeInsert(db, "", "empty key"));
    {
        std::string temporary = "kept as a copy";
        ASSERT_TRUE(StringNodeInsert(db, "C:\\b.jpg", temporary));
        temporary.assign(temporary.size(), '#');
    }

    EXPECT_EQ(StringNodeLookup(db, "C:\\a.bmp"), "1 2 3");
    EXPECT_EQ(StringNodeLookup(db, "C:\\a.bmp.mmp::x"), "4");
    EXPECT_EQ(StringNodeLookup(db, ""), "empty key");
    EXPECT_EQ(StringNodeLookup(db, "C:\\b.jpg"), "kept as a copy");
    // Prefixes and extensions of stored keys are not stored keys.
    for (std::string_view absent : {"C:\\a.bm", "C:\\a.bmp.mmp", "C:\\a.bmpx",
                                    "C:\\a.bmp.mmp::", "C", "D:\\a.bmp", "C:\\a.bmp.mmp::xy"})
        EXPECT_EQ(StringNodeLookup(db, absent), std::nullopt) << absent;
    EXPECT_EQ(StringNodeLookup(db, std::string_view("C:\\a.bmp\0x", 10)), std::nullopt);

    ASSERT_TRUE(StringNodeInsert(db, "C:\\a.bmp", "9 9 9"));
    EXPECT_EQ(StringNodeLookup(db, "C:\\a.bmp"), "9 9 9");
    EXPECT_EQ(StringNodeLookup(db, "C:\\a.bmp.mmp::x"), "4");
    EXPECT_EQ(db.Size(), 4u);

    StringNodeFree(db);
    EXPECT_TRUE(db.Empty());
    EXPECT_EQ(db.Size(), 0u);
    EXPECT_EQ(StringNodeLookup(db, "C:\\a.bmp"), std::nullopt);
    ASSERT_TRUE(StringNodeInsert(db, "b", "again"));
    EXPECT_EQ(StringNodeLookup(db, "b"), "again");
}

TEST(StringNode, SharedPrefixesShareNodesAndKeepInsertionOrder) {
    StringNodeDb db;
    ASSERT_TRUE(StringNodeInsert(db, "C:\\T\\wall.bmp", "w"));
    ASSERT_TRUE(StringNodeInsert(db, "C:\\T\\door.bmp", "d"));
    ASSERT_TRUE(StringNodeInsert(db, "C:\\T\\arch.bmp", "a"));
    ASSERT_TRUE(StringNodeInsert(db, "C:\\T", "dir"));
    ASSERT_TRUE(StringNodeInsert(db, "C:\\T\\door.bmp", "d2"));  // no new branch

    // One node a byte for the shared prefix, then the branch in the order first stored, not
    // sorted; the value of "C:\T" comes after the branch that was there before it.
    EXPECT_EQ(db.Keys(db.Root()), "C");
    EXPECT_EQ(db.Keys(NodeAt(db, "C:")), "\\");
    EXPECT_EQ(db.Keys(NodeAt(db, "C:\\")), "T");
    EXPECT_EQ(db.Keys(NodeAt(db, "C:\\T")), std::string("\\\0", 2));
    EXPECT_EQ(db.Keys(NodeAt(db, "C:\\T\\")), "wda");
    EXPECT_EQ(db.Keys(NodeAt(db, "C:\\T\\doo")), "r");
    EXPECT_EQ(db.Keys(NodeAt(db, "C:\\T\\door.bmp")), std::string(1, '\0'));

    EXPECT_FALSE(StringNodeFindChild(db, NodeAt(db, "C:\\T\\"), 'x').child);
    EXPECT_EQ(StringNodeFindChild(db, NodeAt(db, "C:\\T\\"), 'x').value, std::nullopt);
    EXPECT_FALSE(StringNodeFindChild(db, NodeAt(db, "C:\\T\\doo"), 'x').child);
    EXPECT_EQ(StringNodeFindChild(db, NodeAt(db, "C:\\T\\doo"), 0).value, std::nullopt);
    EXPECT_EQ(StringNodeFindChild(db, NodeAt(db, "C:\\T"), 0).value, "dir");
    EXPECT_FALSE(StringNodeFindChild(db, StringNode(), 'C').child);
    EXPECT_FALSE(NodeAt(db, "C:\\T\\x"));
    EXPECT_EQ(StringNodeLookup(db, "C:\\T\\door.bmp"), "d2");
}

TEST(StringNode, RefusesWhatCannotBeStored) {
    StringNodeDb db;
    ASSERT_TRUE(StringNodeInsert(db, "k", "v"));
    // 255 branches after "p" fill that node: 254 bytes 1..254 plus the value of "p" itself.
    ASSERT_TRUE(StringNodeInsert(db, "p", "p"));
    for (int b = 1; b <= 254; ++b)
        ASSERT_TRUE(StringNodeInsert(db, std::string("p") + static_cast<char>(b) + "tail",
                                     std::string(1, static_cast<char>('a' + b % 26))))
            << b;
    ASSERT_EQ(db.Keys(NodeAt(db, "p")).size(), 255u);

    const std::size_t size = db.Size();
    const std::string before = db.Keys(NodeAt(db, "p"));
    EXPECT_FALSE(StringNodeInsert(db, std::string("p\xff"), "256th"));
    EXPECT_FALSE(StringNodeInsert(db, std::string("p\xff") + "deeper", "x"));
    EXPECT_EQ(db.Keys(NodeAt(db, "p")), before);
    EXPECT_EQ(db.Size(), size);
    EXPECT_EQ(StringNodeLookup(db, "p\xff"), std::nullopt);
    // The full node still takes values under its existing branches.
    EXPECT_TRUE(StringNodeInsert(db, std::string("p\x01tail"), "new"));
    EXPECT_TRUE(StringNodeInsert(db, std::string("p\x01tail2"), "below"));
    EXPECT_TRUE(StringNodeInsert(db, std::string("p\x01ta"), "inside"));
    EXPECT_EQ(StringNodeLookup(db, "p\x01tail"), "new");
    EXPECT_EQ(StringNodeLookup(db, "p\x01ta"), "inside");

    // A 0 byte in a key or in a text could not be written to the file.
    EXPECT_FALSE(StringNodeInsert(db, std::string("a\0b", 3), "v"));
    EXPECT_FALSE(StringNodeInsert(db, "k", std::string_view("1\0002", 3)));
    EXPECT_EQ(StringNodeLookup(db, "k"), "v");
    EXPECT_EQ(StringNodeLookup(db, "a"), std::nullopt);
}

// The icon map: the tree holds handles and never releases what they name, while values it owns
// are released when replaced or freed.
TEST(StringNode, ValueTypeDecidesWhatReleasingMeans) {
    int icons[2] = {};
    StringNodeTree<const int*> byExtension;
    ASSERT_TRUE(StringNodeInsert(byExtension, "BMP", &icons[0]));
    ASSERT_TRUE(StringNodeInsert(byExtension, "BMP", &icons[1]));
    ASSERT_TRUE(StringNodeInsert(byExtension, "C:\\GAME.EXE", &icons[0]));
    EXPECT_EQ(StringNodeLookup(byExtension, "BMP"), &icons[1]);
    EXPECT_EQ(StringNodeLookup(byExtension, "C:\\GAME.EXE"), &icons[0]);
    EXPECT_EQ(StringNodeLookup(byExtension, "JPG"), std::nullopt);
    EXPECT_EQ(StringNodeLookup(byExtension, "BM"), std::nullopt);

    auto first = std::make_shared<int>(1);
    auto second = std::make_shared<int>(2);
    StringNodeTree<std::shared_ptr<int>> owned;
    ASSERT_TRUE(StringNodeInsert(owned, "x", first));
    EXPECT_EQ(first.use_count(), 2);
    ASSERT_TRUE(StringNodeInsert(owned, "x", second));
    EXPECT_EQ(first.use_count(), 1);  // the replaced value was released
    StringNodeFree(owned);
    EXPECT_EQ(second.use_count(), 1);
}

// Texts replaced over and over do not pile up: the store is rebuilt once the released bytes
// outweigh the used ones, and every value stays readable.
TEST(StringNode, ReplacedTextsAreReclaimed) {
    StringNodeDb db;
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(StringNodeInsert(db, "C:\\T\\f" + std::to_string(i) + ".bmp", "first"));
    for (int round = 0; round < 20000; ++round) {
        const std::string text(200, static_cast<char>('a' + round % 26));
        ASSERT_TRUE(StringNodeInsert(db, "C:\\T\\f" + std::to_string(round % 50) + ".bmp", text));
    }
    EXPECT_LT(db.StoreBytes(), 3u << 20);  // 4 MB of texts were written in all
    for (int i = 0; i < 50; ++i) {
        const int last = 20000 - 50 + i;
        EXPECT_EQ(StringNodeLookup(db, "C:\\T\\f" + std::to_string(i) + ".bmp"),
                  std::string(200, static_cast<char>('a' + last % 26)))
            << i;
    }
}

// A plain node-per-byte tree that writes the file form recursively: what the tree must save.
struct ModelNode {
    std::string keys;
    std::vector<std::unique_ptr<ModelNode>> children;  // null for the key 0
    std::string value;

    void Insert(std::string_view key, const std::string& text) {
        ModelNode* node = this;
        for (std::size_t i = 0; i <= key.size(); ++i) {
            const char byte = i < key.size() ? key[i] : '\0';
            std::size_t k = node->keys.find(byte);
            if (k == std::string::npos) {
                k = node->keys.size();
                node->keys.push_back(byte);
                node->children.push_back(byte ? std::make_unique<ModelNode>() : nullptr);
            }
            if (byte == '\0') {
                node->children[k].reset();
                node->value = text;
            } else {
                node = node->children[k].get();
            }
        }
    }
    void Write(Bytes& out) const {
        out.push_back(static_cast<std::uint8_t>(keys.size()));
        out.insert(out.end(), keys.begin(), keys.end());
        for (std::size_t k = 0; k < keys.size(); ++k) {
            if (keys[k] != '\0') {
                children[k]->Write(out);
            } else {
                out.insert(out.end(), value.begin(), value.end());
                out.push_back(0);
            }
        }
    }
};

TEST(StringNodeFile, WritesTheDocumentedBytes) {
    test::TempDir dir;
    StringNodeDb db;
    ASSERT_TRUE(StringNodeInsert(db, "ab", "1"));
    ASSERT_TRUE(StringNodeInsert(db, "ac", "2"));
    ASSERT_EQ(StringNodeSave(db, dir.File("c.ndb")), 0);
    EXPECT_EQ(test::ReadBytes(dir.File("c.ndb")), (Bytes{0x01, 0x61, 0x02, 0x62, 0x63, 0x01, 0x00,
                                                         0x31, 0x00, 0x01, 0x00, 0x32, 0x00}));
    EXPECT_FALSE(std::filesystem::exists(dir.File("c.ndb.tmp")));

    StringNodeDb loaded;
    ASSERT_EQ(StringNodeLoad(loaded, dir.File("c.ndb")), 0);
    EXPECT_EQ(StringNodeLookup(loaded, "ab"), "1");
    EXPECT_EQ(StringNodeLookup(loaded, "ac"), "2");
    EXPECT_EQ(StringNodeLookup(loaded, "a"), std::nullopt);
}

// Paths that share long prefixes and split each other's chains anywhere (also a path that ends
// inside another one): the saved bytes are exactly those of a plain node-per-byte tree, and a
// load answers every lookup the same way and saves the same bytes again.
TEST(StringNodeFile, SaveMatchesThePlainTreeAndRoundTrips) {
    test::TempDir dir;
    StringNodeDb db;
    ModelNode model;
    std::vector<std::string> keys;
    std::uint32_t state = 12345;
    for (int i = 0; i < 2000; ++i) {
        state = state * 1103515245u + 12345u;
        std::string key = "C:\\Games\\lvl" + std::to_string(state % 7) + "\\tex_" +
                          std::to_string(state / 7 % 301) + (state % 3 ? ".bmp" : ".mmp::stone");
        key.resize(key.size() - state / 13 % 4);  // cut: ends inside other paths' chains
        if (i % 97 == 0) key = std::string("\x01\xff\x80") + key;  // bytes of every range
        if (i == 500) key.clear();                                 // the empty key
        const std::string value = i % 11 ? std::to_string(i) + " 64 64 1 137224 1 2" : "";
        keys.push_back(key);
        ASSERT_TRUE(StringNodeInsert(db, key, value));
        model.Insert(key, value);
    }
    Bytes expected;
    model.Write(expected);
    ASSERT_EQ(StringNodeSave(db, dir.File("c.ndb")), 0);
    const Bytes saved = test::ReadBytes(dir.File("c.ndb"));
    EXPECT_EQ(saved, expected);

    StringNodeDb loaded;
    ASSERT_TRUE(StringNodeInsert(loaded, "stale", "replaced by the load"));
    ASSERT_EQ(StringNodeLoad(loaded, dir.File("c.ndb")), 0);
    EXPECT_EQ(StringNodeLookup(loaded, "stale"), std::nullopt);
    for (const std::string& key : keys) {
        ASSERT_NE(StringNodeLookup(db, key), std::nullopt);
        EXPECT_EQ(StringNodeLookup(loaded, key), StringNodeLookup(db, key)) << key;
        EXPECT_EQ(StringNodeLookup(loaded, key + "~"), std::nullopt) << key;
    }
    EXPECT_EQ(loaded.Size(), db.Size());
    ASSERT_EQ(StringNodeSave(loaded, dir.File("again.ndb")), 0);
    EXPECT_EQ(test::ReadBytes(dir.File("again.ndb")), saved);

    // Inserting into a loaded tree splits the chains that came from the file.
    for (std::size_t i = 0; i < keys.size(); i += 3) {
        const std::string key = keys[i] + "#" + std::to_string(i);
        ASSERT_TRUE(StringNodeInsert(loaded, key, "added"));
        model.Insert(key, "added");
        const std::string shorter = keys[i].substr(0, keys[i].size() / 2);
        ASSERT_TRUE(StringNodeInsert(loaded, shorter, "half"));
        model.Insert(shorter, "half");
    }
    expected.clear();
    model.Write(expected);
    ASSERT_EQ(StringNodeSave(loaded, dir.File("more.ndb")), 0);
    EXPECT_EQ(test::ReadBytes(dir.File("more.ndb")), expected);

    // Texts replaced over and over make the tree rebuild its store, moving every chain and text
    // (those from the file too); the tree still saves exactly what the plain tree holds.
    bool rebuilt = false;
    for (int round = 0; round < 800; ++round) {
        const std::string& key = keys[static_cast<std::size_t>(round % 20) * 97 % keys.size()];
        const std::string text(3000 + round % 5, static_cast<char>('a' + round % 26));
        const std::size_t before = loaded.StoreBytes();
        ASSERT_TRUE(StringNodeInsert(loaded, key, text));
        model.Insert(key, text);
        rebuilt = rebuilt || loaded.StoreBytes() < before;
    }
    EXPECT_TRUE(rebuilt);
    expected.clear();
    model.Write(expected);
    ASSERT_EQ(StringNodeSave(loaded, dir.File("rebuilt.ndb")), 0);
    EXPECT_EQ(test::ReadBytes(dir.File("rebuilt.ndb")), expected);
}

TEST(StringNodeFile, EmptyMapIsAnEmptyFileAndEmptyNodesAreKept) {
    test::TempDir dir;
    StringNodeDb db;
    ASSERT_EQ(StringNodeSave(db, dir.File("c.ndb")), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.File("c.ndb")));
    EXPECT_EQ(std::filesystem::file_size(dir.File("c.ndb")), 0u);
    ASSERT_TRUE(StringNodeInsert(db, "x", "y"));
    ASSERT_EQ(StringNodeLoad(db, dir.File("c.ndb")), 0);
    EXPECT_TRUE(db.Empty());

    // A count of 0 is a node without keys: a single one is an empty map; one below a key holds
    // nothing, and it is written back as it was read. Bytes after the root are ignored.
    const struct {
        Bytes file;
        Bytes savedAs;
    } cases[] = {
        {{0x00}, {}},
        {{0x00, 0x41, 0x42}, {}},
        {{0x02, 'a', 'b', 0x00, 0x01, 0x00, 'v', 0x00},
         {0x02, 'a', 'b', 0x00, 0x01, 0x00, 'v', 0x00}},
        {{0x01, 0x00, 0x00, 0xEE}, {0x01, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        test::WriteBytes(dir.File("in.ndb"), c.file);
        StringNodeDb loaded;
        ASSERT_EQ(StringNodeLoad(loaded, dir.File("in.ndb")), 0) << c.file.size();
        EXPECT_EQ(StringNodeLookup(loaded, "a"), std::nullopt);
        ASSERT_EQ(StringNodeSave(loaded, dir.File("out.ndb")), 0);
        EXPECT_EQ(test::ReadBytes(dir.File("out.ndb")), c.savedAs);
    }
    StringNodeDb loaded;
    test::WriteBytes(dir.File("in.ndb"), cases[2].file);
    ASSERT_EQ(StringNodeLoad(loaded, dir.File("in.ndb")), 0);
    EXPECT_EQ(StringNodeLookup(loaded, "b"), "v");
    test::WriteBytes(dir.File("in.ndb"), cases[3].file);
    ASSERT_EQ(StringNodeLoad(loaded, dir.File("in.ndb")), 0);
    EXPECT_EQ(StringNodeLookup(loaded, ""), "");  // a value of no characters
}

TEST(StringNodeFile, MalformedFilesAreRejectedWholeAndChangeNothing) {
    test::TempDir dir;
    StringNodeDb db;
    ASSERT_TRUE(StringNodeInsert(db, "kept", "1 2 3"));
    const Bytes good = {0x01, 0x61, 0x02, 0x62, 0x63, 0x01, 0x00,
                        0x31, 0x00, 0x01, 0x00, 0x32, 0x00};
    std::vector<Bytes> cases;
    for (std::size_t length = 1; length < good.size(); ++length)  // cut anywhere, mid-value too
        cases.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
    cases.push_back({0x03, 'a', 'b'});  // keys past the end
    cases.push_back({0x01, 'a'});       // a child that does not start in the file
    cases.push_back({0x01, 0x00, 'n', 'o', ' ', 'N', 'U', 'L'});
    cases.push_back(BytesOf(std::string(300, '\x01')));  // a chain that never ends
    for (const Bytes& bytes : cases) {
        test::WriteBytes(dir.File("bad.ndb"), bytes);
        EXPECT_EQ(StringNodeLoad(db, dir.File("bad.ndb")), -1) << bytes.size();
        EXPECT_EQ(StringNodeLookup(db, "kept"), "1 2 3");
        EXPECT_EQ(db.Size(), 1u);
    }
    EXPECT_EQ(StringNodeLoad(db, dir.File("missing.ndb")), -1);
    EXPECT_EQ(StringNodeLoad(db, dir.path()), -1);  // a folder
    EXPECT_EQ(StringNodeLookup(db, "kept"), "1 2 3");
}

// Chains and values of every length around 64 and 128 bytes, where the loader's view of the next
// bytes ends, as the last thing in the file or followed by more: each loads, answers its lookups
// and saves back the same bytes, and each cut by one byte is refused.
TEST(StringNodeFile, RunsOfAnyLengthLoadExactly) {
    test::TempDir dir;
    for (const std::size_t links : {0, 1, 30, 31, 32, 62, 63, 64, 65, 100, 300}) {
        for (const std::size_t length :
             {0, 1, 59, 60, 61, 62, 63, 64, 65, 124, 126, 127, 128, 129, 250}) {
            const std::string chain(links, 'x');
            const std::string value(length, '7');
            // The root: "a" + chain holds the long value; "b" + chain leads to a node with the
            // key 0 (the value again) and "y" (a leaf holding "w").
            Bytes file = {0x02, 'a', 'b'};
            const auto addChain = [&] {
                for (std::size_t i = 0; i < links; ++i)
                    file.insert(file.end(), {0x01, 'x'});
            };
            addChain();
            file.insert(file.end(), {0x01, 0x00});
            file.insert(file.end(), value.begin(), value.end());
            file.push_back(0x00);
            addChain();
            file.insert(file.end(), {0x02, 0x00, 'y'});
            file.insert(file.end(), value.begin(), value.end());
            file.insert(file.end(), {0x00, 0x01, 0x00, 'w', 0x00});
            for (const bool trailing : {false, true}) {
                Bytes bytes = file;
                if (trailing) bytes.insert(bytes.end(), {0x01, 0x01, 0x01});
                test::WriteBytes(dir.File("c.ndb"), bytes);
                StringNodeDb db;
                ASSERT_EQ(StringNodeLoad(db, dir.File("c.ndb")), 0) << links << " " << length;
                EXPECT_EQ(StringNodeLookup(db, "a" + chain), value) << links << " " << length;
                EXPECT_EQ(StringNodeLookup(db, "b" + chain), value) << links << " " << length;
                EXPECT_EQ(StringNodeLookup(db, "b" + chain + "y"), "w");
                EXPECT_EQ(StringNodeLookup(db, "a" + chain + "x"), std::nullopt);
                EXPECT_EQ(db.Size(), 3u);
                ASSERT_EQ(StringNodeSave(db, dir.File("again.ndb")), 0);
                EXPECT_EQ(test::ReadBytes(dir.File("again.ndb")), file) << links << " " << length;
            }
            for (const std::size_t cut : {std::size_t{1}, file.size() / 2, file.size() - 1}) {
                test::WriteBytes(
                    dir.File("c.ndb"),
                    Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut)));
                StringNodeDb db;
                EXPECT_EQ(StringNodeLoad(db, dir.File("c.ndb")), -1) << links << " " << cut;
                EXPECT_TRUE(db.Empty());
            }
        }
    }
}

// Ten million bytes of nested one-key nodes, five million levels deep, with a value at the
// bottom: loaded, looked up, saved, freed and destroyed without recursion (a recursive walk would
// overflow the stack long before). Then the same depth of two-key nodes, which keep every level
// unfinished, and the same chain cut short.
TEST(StringNodeFile, TenMegabyteDeepTreeNeedsNoRecursion) {
    test::TempDir dir;
    constexpr std::size_t kFile = 10'000'000;
    constexpr std::size_t kLevels = (kFile - 4) / 2;
    Bytes chain;
    chain.reserve(kFile);
    for (std::size_t i = 0; i < kLevels; ++i)
        chain.insert(chain.end(), {0x01, 'z'});
    chain.insert(chain.end(), {0x01, 0x00, 'v', 0x00});
    ASSERT_EQ(chain.size(), kFile);
    test::WriteBytes(dir.File("deep.ndb"), chain);
    {
        StringNodeDb db;
        ASSERT_EQ(StringNodeLoad(db, dir.File("deep.ndb")), 0);
        const std::string key(kLevels, 'z');
        EXPECT_EQ(StringNodeLookup(db, key), "v");
        EXPECT_EQ(StringNodeLookup(db, key.substr(1)), std::nullopt);
        EXPECT_EQ(StringNodeLookup(db, key + "z"), std::nullopt);
        ASSERT_TRUE(StringNodeInsert(db, key + "y", "w"));
        ASSERT_EQ(StringNodeSave(db, dir.File("deep2.ndb")), 0);
        Bytes expected = chain;
        expected.resize(kFile - 4);
        expected.insert(expected.end(), {0x02, 0x00, 'y', 'v', 0x00, 0x01, 0x00, 'w', 0x00});
        EXPECT_EQ(test::ReadBytes(dir.File("deep2.ndb")), expected);
        StringNodeDb copy;
        ASSERT_EQ(StringNodeLoad(copy, dir.File("deep2.ndb")), 0);
        EXPECT_EQ(StringNodeLookup(copy, key + "y"), "w");
        StringNodeFree(db);
        EXPECT_TRUE(db.Empty());
    }  // `copy` is destroyed here, five million levels deep

    // Two keys a level: 'z' leads on, the value key 0 follows after the whole subtree.
    Bytes wide;
    constexpr std::size_t kWideLevels = (kFile - 4) / 5;
    wide.reserve(kFile);
    for (std::size_t i = 0; i < kWideLevels; ++i)
        wide.insert(wide.end(), {0x02, 'z', 0x00});
    wide.insert(wide.end(), {0x01, 0x00, 'v', 0x00});
    for (std::size_t i = 0; i < kWideLevels; ++i)
        wide.insert(wide.end(), {'u', 0x00});
    test::WriteBytes(dir.File("wide.ndb"), wide);
    {
        StringNodeDb db;
        ASSERT_EQ(StringNodeLoad(db, dir.File("wide.ndb")), 0);
        EXPECT_EQ(StringNodeLookup(db, std::string(kWideLevels, 'z')), "v");
        EXPECT_EQ(StringNodeLookup(db, std::string(kWideLevels / 2, 'z')), "u");
        ASSERT_EQ(StringNodeSave(db, dir.File("wide2.ndb")), 0);
        EXPECT_EQ(test::ReadBytes(dir.File("wide2.ndb")), wide);
    }

    chain.resize(kFile - 2);  // the last node lost its key and value
    test::WriteBytes(dir.File("deep.ndb"), chain);
    StringNodeDb db;
    EXPECT_EQ(StringNodeLoad(db, dir.File("deep.ndb")), -1);
    EXPECT_TRUE(db.Empty());
}

// When the new file cannot take the old one's place, the old one stays and no temporary file is
// left behind.
TEST(StringNodeFile, FailedSaveKeepsWhatWasThere) {
    test::TempDir dir;
    StringNodeDb db;
    ASSERT_TRUE(StringNodeInsert(db, "ab", "1"));
    std::filesystem::create_directory(dir.File("taken"));
    test::WriteBytes(dir.File("taken/inside"), {1, 2, 3});
    EXPECT_EQ(StringNodeSave(db, dir.File("taken")), -1);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("taken")));
    EXPECT_EQ(test::ReadBytes(dir.File("taken/inside")), (Bytes{1, 2, 3}));
    EXPECT_FALSE(std::filesystem::exists(dir.File("taken.tmp")));
    EXPECT_EQ(StringNodeSave(db, dir.File("no-such-folder/c.ndb")), -1);
}

// A write that runs out of room fails and leaves the old file whole: a file-size limit below the
// new tree makes the write stop short.
TEST(StringNodeFile, ShortWriteIsReportedAndTheOldFileStays) {
    test::TempDir dir;
    StringNodeDb db;
    ASSERT_TRUE(StringNodeInsert(db, "ab", "1"));
    ASSERT_EQ(StringNodeSave(db, dir.File("c.ndb")), 0);
    const Bytes old = test::ReadBytes(dir.File("c.ndb"));
    ASSERT_TRUE(StringNodeInsert(db, "cd", std::string(5000, '7')));

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = StringNodeSave(db, dir.File("c.ndb"));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result, -1);
    EXPECT_EQ(test::ReadBytes(dir.File("c.ndb")), old);
    EXPECT_FALSE(std::filesystem::exists(dir.File("c.ndb.tmp")));
    EXPECT_EQ(StringNodeSave(db, dir.File("c.ndb")), 0);  // with room again
    EXPECT_EQ(test::ReadBytes(dir.File("c.ndb")).size(), 5014u);
}

TEST(ParseDecimal64, LeadingDigitsOnly) {
    const struct {
        std::string_view text;
        std::uint64_t value;
    } cases[] = {
        {"", 0},
        {"0", 0},
        {"42", 42},
        {"42 17", 42},
        {"-5", 0},  // a minus sign ends the number
        {"12-5", 12},
        {"7a9", 7},  // a letter is not a digit
        {"9:1", 9},
        {"abc", 0},
        {" 3", 0},
        {"4294967296", 4294967296ull},
        {"18446744073709551615", 18446744073709551615ull},
        {"18446744073709551616", 0},  // 2^64 wraps around
        {"000123", 123},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDecimal64(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace texorel
