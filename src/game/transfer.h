// Moving named things between two piles, all of them or none.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "items/catalogue.h"

namespace starveling {

// One description per thing moved: an item, or one batch of coins of one kind.
using MovedList = std::vector<std::string>;

// Splits names at commas unless all is set. When anything fails, both piles are
// put back exactly as they were, "Nothing moved!" is printed and the list is empty.
MovedList transfer_items(ItemPile& source, ItemPile& destination, std::string_view names, bool all);
// Moves what one name denotes; leaves partial moves in place even when it fails.
bool move_one(ItemPile& source, ItemPile& destination, std::string_view name, MovedList& moved,
              bool all);

// Whether move_one would move anything out of the pile for this name, asked of
// copies: nothing changes and nothing is printed. Completion offers a name only
// when it does.
bool name_moves_something(const ItemPile& source, std::string_view name, bool all);
// Whether "all" moves anything: it moves every thing, so whenever there is one.
// Completion and the valid actions offer "all" only then; answered without the
// trial, since a program asks before every step.
inline bool all_moves_something(const ItemPile& source) { return !pile_is_empty(source); }

// One element of a comma list, the blanks around it gone. The last element is
// the one the end of the text closes rather than a comma.
struct ListElement {
    std::string_view name;
    std::size_t start;  // where the name begins in the list
    bool last;
};

// The comma split of get and drop: blanks around an element go, an element may
// come out empty, and a comma at the very end of the text adds no element.
// Visits the elements in order until visit returns false; returns whether it
// never did. Completion splits with it too, so a list is read one way only.
template <class Visit>
bool visit_list_elements(std::string_view names, Visit&& visit)
{
    std::size_t i = 0;
    while (i < names.size()) {
        while (i < names.size() && names[i] == ' ') ++i;
        std::size_t end = std::min(names.find(',', i), names.size());
        std::size_t last = end;
        while (last > i && names[last - 1] == ' ') --last;
        if (!visit(ListElement{names.substr(i, last - i), i, end == names.size()})) return false;
        i = end;
        if (i < names.size()) ++i;
    }
    return true;
}

}  // namespace starveling
