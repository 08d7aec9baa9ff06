#include "history/SalesRule.h"


namespace zelny {

std::int64_t counterSale(std::int64_t previous, std::int64_t current) {
    return current < previous ? current : current - previous;
}

Counters SalesSequence::record(int number, const Counters& counters) {
    if (number < 0) number = 0; // the tables never hold one; kept out of the index all the same
    if (static_cast<std::size_t>(number) >= last_.size()) last_.resize(static_cast<std::size_t>(number) + 1);
    Last& last = last_[static_cast<std::size_t>(number)];
    Counters sales = counters;
    if (last.reading != 0 && last.reading == reading_ - 1)
        for (std::size_t i = 0; i < sales.size(); ++i)
            sales[i] = counterSale(last.counters[i], counters[i]);
    last.reading = reading_;
    last.counters = counters;
    return sales;
}

} // namespace zelny
