/*
 * Sorts positions rather than texts. Each text is turned into a comparison key once, and the sort
 * then compares keys by index, which spares converting the texts again at every comparison. Ties
 * fall through from the primary key to the secondary key and then to the bytes of both texts.
 */
#include "places/text_order.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <numeric>

namespace texorel::places {
namespace {

// What a text is compared by: its collation key, or, for the C locale (whose collation keys keep
// letter case), its case-folded characters.
class Keys {
  public:
    // The kind of key is settled here once, so Add fills just one of the two vectors and Compare
    // reads the same one.
    Keys() : collator_(QLocale()) {
        collator_.setCaseSensitivity(Qt::CaseInsensitive);
        folded_ = collator_.locale().language() == QLocale::C;
    }

    void Add(const std::string& text) {
        const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        if (folded_) {
            foldedKeys_.push_back(s.toCaseFolded());
        } else {
            collatedKeys_.push_back(collator_.sortKey(s));
        }
    }

    // The arguments are positions in the order of the Add calls. Folded keys have lost their case
    // already, so a case-sensitive comparison is enough.
    int Compare(std::size_t a, std::size_t b) const {
        if (folded_) return foldedKeys_[a].compare(foldedKeys_[b], Qt::CaseSensitive);
        return collatedKeys_[a].compare(collatedKeys_[b]);
    }

  private:
    QCollator collator_;
    bool folded_ = false;
    std::vector<QString> foldedKeys_;
    std::vector<QCollatorSortKey> collatedKeys_;
};

}  // namespace

std::vector<std::size_t> CollatedOrder(const std::vector<std::string>& primary,
                                       const std::vector<std::string>& secondary) {
    const bool twoLevels = !secondary.empty();
    Keys first, second;
    for (const std::string& text : primary)
        first.Add(text);
    if (twoLevels) {
        for (const std::string& text : secondary)
            second.Add(text);
    }
    std::vector<std::size_t> order(primary.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // For the primary texts "b", "A", "a" the result is 1, 2, 0: "A" and "a" have equal keys, and
    // byte 0x41 comes before 0x61. The secondary key is asked before the primary bytes, so a mere
    // difference in case does not outrank it.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (const int c = first.Compare(a, b); c != 0) return c < 0;
        if (twoLevels) {
            if (const int c = second.Compare(a, b); c != 0) return c < 0;
        }
        if (const int c = primary[a].compare(primary[b]); c != 0) return c < 0;
        return twoLevels && secondary[a] < secondary[b];
    });
    return order;
}

}  // namespace texorel::places
