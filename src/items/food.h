// The food price list and what a sum of gold buys from it.
#pragma once

#include <array>
#include <string>

namespace starveling {

struct FoodOffer {
    const char* description;  // enciphered with FOOD_NAME_KEY; see decipher_food_name
    float price;              // listed price in gold
};

inline constexpr int FOOD_OFFER_COUNT = 21;
inline constexpr int FOOD_NAME_KEY = 0xA7;
inline constexpr int PRICE_FACTOR = 3;

// Dearest first: the shopper always buys the first offer it can afford.
extern const std::array<FoodOffer, FOOD_OFFER_COUNT> food_offers;

// Its own inverse, so the same call enciphers a plain text. Spaces stay as they are.
std::string decipher_food_name(const char* stored, int key);
// Buys greedily, dearest affordable offer first, at most max_entries times.
std::string estimate_purchase(double gold, int key, int max_entries);

}  // namespace starveling
