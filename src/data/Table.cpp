/*
 * An in-memory table with a cursor, edit states, typed fields and observers. Each record carries
 * an id that serves as its bookmark, and rowOf maps ids to rows through an index rebuilt lazily
 * after changes. Editing goes through edit or insert, then assign, then post or cancel. Every
 * cursor move calls checkBrowse first, which posts a pending edit. Changes are reported to
 * observers at once, or, while suspended_ is non-zero, collected and sent together by
 * enableControls.
 */
#include "data/Table.h"

#include "data/NumberText.h"
#include "common/Cp1250.h"
#include "common/Errors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>

namespace zelny {

namespace {

bool isIntegerKind(FieldKind k) {
    return k == FieldKind::SmallInt || k == FieldKind::Integer;
}

// Orders two values of one field; a null comes first.
int compareValues(const Value& a, const Value& b) {
    // Values of different kinds are ordered by their position in the variant, so each kind sorts
    // as a block. Values of the same kind use their own operator<.
    if (a.index() != b.index()) return a.index() < b.index() ? -1 : 1;
    return std::visit(
        [&](const auto& x) -> int {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return 0;
            } else {
                const T& y = std::get<T>(b);
                return x < y ? -1 : (y < x ? 1 : 0);
            }
        },
        a);
}

// "1234,5" shown as "1 234,500" by a format such as "##,##0.000".
std::string formatByPattern(double v, const std::string& pattern, const NumberFormat& numbers) {
    const auto dot = pattern.find('.');
    // The decimals are counted after the pattern's ".": "##,##0.000" gives 3, and a pattern
    // without "." gives 0.
    const int decimals = dot == std::string::npos ? 0 : static_cast<int>(pattern.size() - dot - 1);
    // The absolute value is formatted, and the sign is added back after grouping.
    std::string body = formatText("%." + std::to_string(decimals) + "f", {std::fabs(v)});
    const auto point = body.find('.');
    std::string whole = body.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : body.substr(point + 1);
    if (pattern.find(',') != std::string::npos && !numbers.thousandsSeparator.empty()) {
        std::string grouped;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            // A separator goes before each group of three digits, counted from the right:
            // "1234567" gives "1 234 567" when the separator is a space.
            if (i > 0 && (whole.size() - i) % 3 == 0) grouped += numbers.thousandsSeparator;
            grouped += whole[i];
        }
        whole = grouped;
    }
    // The minus is shown only if a non-zero digit remains, so -0.0004 with three decimals shows as
    // "0,000".
    const bool negative = v < 0 && body.find_first_not_of("0.") != std::string::npos;
    std::string out = negative ? "-" + whole : whole;
    if (!fraction.empty()) out += numbers.decimalSeparator + fraction;
    return out;
}

} // namespace

FieldDef makeField(std::string name, FieldKind kind, int size, bool required, std::string defaultText,
                   double minValue, double maxValue, std::string label, int displayWidth,
                   std::string displayFormat, int columnWidth) {
    FieldDef f;
    f.name = std::move(name);
    f.kind = kind;
    f.size = size;
    f.required = required;
    f.defaultText = std::move(defaultText);
    f.minValue = minValue;
    f.maxValue = maxValue;
    f.label = std::move(label);
    f.displayWidth = displayWidth;
    f.displayFormat = std::move(displayFormat);
    f.columnWidth = columnWidth;
    return f;
}

Table::Table(std::string name, std::vector<FieldDef> fields, std::size_t sizeHint)
    : name_(std::move(name)), fields_(std::move(fields)) {
    rows_.reserve(sizeHint);
}

int Table::fieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == name) return static_cast<int>(i);
    return -1;
}

std::size_t Table::field(FieldRef f) const {
    // A FieldRef holds either a name or an index, and a null name pointer marks the index form. An
    // unknown name or an index out of range raises logic_error.
    if (f.name_.data() == nullptr) {
        if (f.index_ >= fields_.size()) throw std::logic_error("field index out of range in " + name_);
        return f.index_;
    }
    const int i = fieldIndex(f.name_);
    if (i < 0) throw std::logic_error("table " + name_ + " has no field " + std::string(f.name_));
    return static_cast<std::size_t>(i);
}

// --- cursor ---

void Table::setCursor(int row) {
    // Only a real move notifies observers.
    if (row == cursor_) return;
    cursor_ = row;
    notifyCurrent();
}

void Table::checkBrowse() {
    // Moving while editing posts first. If the post fails, for example because a required field is
    // null, it raises and the cursor stays put.
    if (state_ != TableState::Browse) post();
}

void Table::first() {
    checkBrowse();
    setCursor(rows_.empty() ? -1 : 0);
    bof_ = true;
    eof_ = rows_.empty();
}

void Table::last() {
    checkBrowse();
    // On an empty table, recordCount()-1 gives cursor -1.
    setCursor(recordCount() - 1);
    eof_ = true;
    bof_ = rows_.empty();
}

void Table::next() {
    checkBrowse();
    // At the last row, next sets eof without moving, so a loop of first, then !eof(), then next
    // visits each row once.
    if (cursor_ + 1 < recordCount()) {
        setCursor(cursor_ + 1);
        bof_ = eof_ = false;
    } else {
        eof_ = true;
    }
}

void Table::prior() {
    checkBrowse();
    if (cursor_ > 0) {
        setCursor(cursor_ - 1);
        bof_ = eof_ = false;
    } else {
        bof_ = true;
    }
}

bool Table::moveTo(int row) {
    // A row out of range returns false before any post is attempted.
    if (row < 0 || row >= recordCount()) return false;
    checkBrowse();
    setCursor(row);
    bof_ = eof_ = false;
    return true;
}

Bookmark Table::bookmark() const {
    // Bookmark 0 stands for "no current record", and removeRows and sort test it that way.
    return cursor_ < 0 ? 0 : rows_[cursor_].id;
}

Bookmark Table::bookmarkAt(int row) const {
    requireRow(row);
    return rows_[row].id;
}

int Table::rowOf(Bookmark b) const {
    // After indexChanged the map is rebuilt on the next lookup, one pass over all rows.
    if (!indexValid_) {
        index_.clear();
        for (int i = 0; i < recordCount(); ++i)
            index_.emplace(rows_[i].id, i);
        indexValid_ = true;
    }
    const auto it = index_.find(b);
    return it == index_.end() ? -1 : it->second;
}

bool Table::gotoBookmark(Bookmark b) {
    const int row = rowOf(b);
    return row >= 0 && moveTo(row);
}

// --- editing ---

void Table::requireEditing() const {
    // Assignment needs Edit or Insert state and a current row; otherwise it is a logic error.
    if (state_ == TableState::Browse || cursor_ < 0)
        throw std::logic_error("table " + name_ + " is not being edited");
}

void Table::requireRow(int row) const {
    if (row < 0 || row >= recordCount())
        throw std::logic_error("no row " + std::to_string(row) + " in " + name_);
}

void Table::edit() {
    // A second edit call keeps the backup taken by the first.
    if (state_ != TableState::Browse) return;
    if (cursor_ < 0) throw std::logic_error("edit of an empty table " + name_);
    backup_ = rows_[cursor_].values;
    state_ = TableState::Edit;
}

void Table::newRecord(int at) {
    checkBrowse();
    // The new record gets the next id and all-null values.
    rows_.insert(rows_.begin() + at, Record{nextId_++, std::vector<Value>(fields_.size())});
    // An append at the end keeps the index valid with one new entry. An insert in the middle
    // shifts later rows, so the whole index is marked stale.
    if (indexValid_ && at == recordCount() - 1)
        index_.emplace(rows_[at].id, at);
    else
        indexChanged();
    state_ = TableState::Insert;
    backup_.clear();
    notifyInserted(at);
    // Resetting cursor_ makes setCursor notify even when at equals the old cursor.
    cursor_ = -1; // the new record is current even if it took the old one's place
    setCursor(at);
    bof_ = eof_ = false;
    // afterInsert runs in Insert state, so its assignments are accepted.
    if (afterInsert_) afterInsert_(*this);
}

void Table::insert() {
    newRecord(cursor_ < 0 ? 0 : cursor_);
}

void Table::append() {
    newRecord(recordCount());
}

void Table::post() {
    if (state_ == TableState::Browse) return;
    // A failing required check raises and leaves the state as it was, so the caller can fix the
    // record or cancel.
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].required && zelny::isNull(rows_[cursor_].values[i]))
            throw EDataError(formatText("Pole \"%s\" musi posiadać wartość", {fields_[i].displayLabel()}));
    state_ = TableState::Browse;
    backup_.clear();
    // afterPost runs once the state is back to Browse.
    if (afterPost_) afterPost_(*this);
}

void Table::cancel() {
    if (state_ == TableState::Edit) {
        rows_[cursor_].values = std::move(backup_);
        backup_.clear();
        state_ = TableState::Browse;
        notifyChanged(cursor_);
    } else if (state_ == TableState::Insert) {
        state_ = TableState::Browse;
        // Cancelling an insert removes the new record.
        eraseCurrent();
    }
}

void Table::remove() {
    if (state_ == TableState::Insert) {
        cancel(); // an inserted record goes with its cancel
        return;
    }
    // In Edit state the changes are undone first, then the record is erased.
    cancel();
    if (cursor_ >= 0) eraseCurrent();
}

void Table::eraseCurrent() {
    const int row = cursor_;
    rows_.erase(rows_.begin() + row);
    indexChanged();
    notifyRemoved(row);
    cursor_ = -1;
    // The cursor stays at the same position, now the next record, or moves to the new last row.
    setCursor(std::min(row, recordCount() - 1));
    bof_ = eof_ = rows_.empty();
}

void Table::removeRows(std::vector<int> rows) {
    // Row order and repeats in rows do not matter. Any row out of range raises before anything is
    // removed.
    checkBrowse();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty()) return;
    for (int r : rows)
        requireRow(r);
    std::vector<bool> gone(rows_.size(), false);
    for (int r : rows)
        gone[r] = true;
    // The current record, or the first survivor after it.
    int keep = cursor_;
    while (keep >= 0 && keep < recordCount() && gone[keep])
        ++keep;
    const Bookmark keepId = keep >= 0 && keep < recordCount() ? rows_[keep].id : 0;
    std::size_t out = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (gone[i]) continue;
        // Survivors are moved down in place, keeping their order.
        if (out != i) rows_[out] = std::move(rows_[i]);
        ++out;
    }
    rows_.resize(out);
    indexChanged();
    // If no survivor is at or after the old cursor, the cursor goes to the last row, or -1 when
    // the table is empty.
    cursor_ = keepId ? rowOf(keepId) : recordCount() - 1;
    bof_ = eof_ = rows_.empty();
    // One reset replaces per-row notices, since many rows may have moved.
    notifyReset();
}

void Table::clear() {
    // A pending edit is dropped with no required check and no afterPost.
    state_ = TableState::Browse;
    backup_.clear();
    rows_.clear();
    index_.clear();
    indexValid_ = true;
    cursor_ = -1;
    bof_ = eof_ = true;
    notifyReset();
}

// --- values ---

const Value& Table::value(FieldRef f) const {
    return valueAt(cursor_, f);
}

const Value& Table::valueAt(int row, FieldRef f) const {
    requireRow(row);
    return rows_[row].values[field(f)];
}

std::int64_t Table::integerAt(int row, FieldRef f) const {
    const Value& v = valueAt(row, f);
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
    // Currency is cut toward zero by integer division, and a double is cut by the cast. A null or
    // a string gives 0.
    if (const auto* c = std::get_if<Currency>(&v)) return c->units / Currency::scale;
    if (const auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
    return 0;
}

std::int64_t Table::asInteger(FieldRef f) const {
    return integerAt(cursor_, f);
}

double Table::asFloat(FieldRef f) const {
    const Value& v = value(f);
    if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (const auto* c = std::get_if<Currency>(&v)) return c->toDouble();
    if (const auto* d = std::get_if<double>(&v)) return *d;
    return 0;
}

Currency Table::asCurrency(FieldRef f) const {
    const Value& v = value(f);
    if (const auto* c = std::get_if<Currency>(&v)) return *c;
    if (const auto* i = std::get_if<std::int64_t>(&v)) return Currency::fromInteger(*i);
    if (const auto* d = std::get_if<double>(&v)) return Currency::fromDouble(*d);
    return Currency{};
}

std::string Table::textAt(int row, FieldRef f) const {
    const Value& v = valueAt(row, f);
    if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* c = std::get_if<Currency>(&v))
        return shortestNumber(c->toDouble(), numbers_.decimalSeparator);
    if (const auto* d = std::get_if<double>(&v)) return shortestNumber(*d, numbers_.decimalSeparator);
    return {};
}

std::string Table::displayTextAt(int row, FieldRef f) const {
    const std::size_t i = field(f);
    const FieldDef& def = fields_[i];
    // A field's getText replaces every other display rule.
    if (def.getText) return def.getText(*this, static_cast<std::size_t>(row));
    const Value& v = valueAt(row, i);
    if (const auto* c = std::get_if<Currency>(&v)) return moneyText(c->toDouble(), numbers_);
    // Only Float values use displayFormat; Currency uses the money format.
    if (const auto* d = std::get_if<double>(&v); d && !def.displayFormat.empty())
        return formatByPattern(*d, def.displayFormat, numbers_);
    return textAt(row, i);
}

// --- assignment ---

void Table::checkRange(const FieldDef& def, double v) const {
    double lo = def.minValue, hi = def.maxValue;
    // Without a range, SmallInt and Integer are still held to 16 and 32 bits, while the other
    // kinds are not checked.
    if (!def.hasRange()) {
        if (def.kind == FieldKind::SmallInt) {
            lo = std::numeric_limits<std::int16_t>::min();
            hi = std::numeric_limits<std::int16_t>::max();
        } else if (def.kind == FieldKind::Integer) {
            lo = std::numeric_limits<std::int32_t>::min();
            hi = std::numeric_limits<std::int32_t>::max();
        } else {
            return;
        }
    }
    if (v < lo || v > hi)
        throw EDataError(
            formatText("%g nie jest poprawną wartością pola \"%s\".  Dopuszczalna wartość jest z "
                       "zakresu %g do %g",
                       {v, def.displayLabel(), lo, hi}, numbers_));
}

void Table::assign(std::size_t f, Value v) {
    requireEditing();
    const FieldDef& def = fields_[f];
    if (!zelny::isNull(v)) {
        // The value's type must match the field kind exactly. A mismatch is a logic_error, not a
        // user-facing EDataError.
        const bool fits = (isIntegerKind(def.kind) && std::holds_alternative<std::int64_t>(v)) ||
                          (def.kind == FieldKind::String && std::holds_alternative<std::string>(v)) ||
                          (def.kind == FieldKind::Currency && std::holds_alternative<Currency>(v)) ||
                          (def.kind == FieldKind::Float && std::holds_alternative<double>(v));
        if (!fits) throw std::logic_error("value of the wrong kind for " + name_ + "." + def.name);
        if (const auto* s = std::get_if<std::string>(&v)) {
            try {
                // The text must convert to code page 1250, and a failure is raised again with the
                // field label added.
                toCp1250(*s);
            } catch (const EZelnyError& e) {
                throw EDataError(formatText("%s (pole \"%s\")", {e.what(), def.displayLabel()}));
            }
            // Length is counted in UTF-8 characters, so "Zażółć" counts as 6, not 10.
            if (utf8Length(*s) > static_cast<std::size_t>(def.size))
                throw EDataError(formatText("Tekst \"%s\" jest za długi dla pola \"%s\": najwyżej %d znaków.",
                                            {*s, def.displayLabel(), def.size}));
        } else if (const auto* i = std::get_if<std::int64_t>(&v)) {
            checkRange(def, static_cast<double>(*i));
        } else if (const auto* c = std::get_if<Currency>(&v)) {
            checkRange(def, c->toDouble());
        } else if (const auto* d = std::get_if<double>(&v)) {
            if (!std::isfinite(*d)) throw std::logic_error("non-finite value for " + name_ + "." + def.name);
            checkRange(def, *d);
        }
    }
    // The value is stored and reported before onChange, so the handler sees the new value.
    rows_[cursor_].values[f] = std::move(v);
    notifyChanged(cursor_);
    if (def.onChange) def.onChange(*this);
}

void Table::setValue(FieldRef f, Value v) {
    assign(field(f), std::move(v));
}

void Table::setNull(FieldRef f) {
    assign(field(f), Value{});
}

void Table::setInteger(FieldRef f, std::int64_t v) {
    const std::size_t i = field(f);
    switch (fields_[i].kind) {
    case FieldKind::Currency:
        return assign(i, Currency::fromInteger(v));
    case FieldKind::Float:
        return assign(i, static_cast<double>(v));
    default:
        return assign(i, v);
    }
}

void Table::setFloat(FieldRef f, double v) {
    const std::size_t i = field(f);
    switch (fields_[i].kind) {
    case FieldKind::Currency:
        // The range is tested on the double before conversion, so the message shows the number as
        // given.
        checkRange(fields_[i], v);
        return assign(i, Currency::fromDouble(v));
    case FieldKind::SmallInt:
    case FieldKind::Integer:
        checkRange(fields_[i], v);
        // A fractional value such as 2.5 for an integer field is a logic error, not rounded.
        if (v != std::trunc(v))
            throw std::logic_error("fractional value for " + name_ + "." + fields_[i].name);
        return assign(i, static_cast<std::int64_t>(v));
    default:
        return assign(i, v);
    }
}

void Table::setCurrency(FieldRef f, Currency v) {
    const std::size_t i = field(f);
    // A Currency value written into a Float field is stored as a double.
    if (fields_[i].kind == FieldKind::Float) return assign(i, v.toDouble());
    assign(i, v);
}

void Table::setString(FieldRef f, std::string v) {
    assign(field(f), std::move(v));
}

void Table::setText(FieldRef f, std::string_view text) {
    const std::size_t i = field(f);
    // A field's own setText handler, such as the VAT and choice rules, replaces plain parsing.
    if (fields_[i].setText)
        fields_[i].setText(*this, text);
    else
        setTextPlain(i, text);
}

void Table::setTextPlain(FieldRef f, std::string_view text) {
    const std::size_t i = field(f);
    const FieldDef& def = fields_[i];
    if (def.kind == FieldKind::String) {
        // Empty text gives null, while text made only of blanks is stored as it is.
        if (text.empty()) return assign(i, Value{});
        return assign(i, std::string(text));
    }
    // For numeric fields, text that is blank after trimming gives null.
    if (trimBlanks(text).empty()) return assign(i, Value{});
    if (isIntegerKind(def.kind)) {
        const auto v = parseInteger(text);
        if (!v)
            throw EDataError(
                formatText("\"%s\" nie jest poprawną wartością całkowitoliczbową dla pola \"%s\"",
                           {text, def.displayLabel()}));
        return assign(i, *v);
    }
    const auto invalid = [&] {
        return EDataError(formatText("\"%s\" nie jest poprawną wartością zmniennoprzecinkową dla pola \"%s\"",
                                     {text, def.displayLabel()}));
    };
    if (def.kind == FieldKind::Currency) {
        const auto v = parseCurrency(text);
        if (!v) throw invalid();
        return assign(i, *v);
    }
    const auto v = parseReal(text);
    if (!v) throw invalid();
    assign(i, *v);
}

// --- display updates and observers ---

void Table::enableControls() {
    if (suspended_ == 0 || --suspended_ > 0) return;
    // A walk that put the cursor back tells nothing of it: a view keeps its
    // open editor.
    const bool reset = pendingReset_, current = pendingCurrent_ && cursor_ != cursorAtSuspension_;
    // The changed range is clamped to the rows that now exist.
    const int first = pendingFirst_, last = std::min(pendingLast_, recordCount() - 1);
    pendingReset_ = pendingCurrent_ = false;
    pendingFirst_ = pendingLast_ = -1;
    // A pending reset covers every other notice, so nothing else is sent.
    if (reset) return notifyReset();
    for (int row = first; row >= 0 && row <= last; ++row)
        notifyChanged(row);
    if (current) notifyCurrent();
}

void Table::addObserver(TableObserver* observer) {
    observers_.push_back(observer);
}

void Table::removeObserver(TableObserver* observer) {
    std::erase(observers_, observer);
}

void Table::notifyInserted(int row) {
    if (suspended_ > 0) {
        // An insert or removal while suspended turns into a reset, since the row positions shift.
        pendingReset_ = true;
        return;
    }
    for (auto* o : observers_)
        o->rowInserted(row);
}

void Table::notifyRemoved(int row) {
    if (suspended_ > 0) {
        pendingReset_ = true;
        return;
    }
    for (auto* o : observers_)
        o->rowRemoved(row);
}

void Table::notifyChanged(int row) {
    if (suspended_ > 0) {
        // Changed rows merge into one range, so changes to rows 5 and 2 resend rows 2 to 5.
        pendingFirst_ = pendingFirst_ < 0 ? row : std::min(pendingFirst_, row);
        pendingLast_ = std::max(pendingLast_, row);
        return;
    }
    for (auto* o : observers_)
        o->rowChanged(row);
}

void Table::notifyCurrent() {
    if (suspended_ > 0) {
        pendingCurrent_ = true;
        return;
    }
    for (auto* o : observers_)
        o->currentRowChanged(cursor_);
}

void Table::notifyReset() {
    if (suspended_ > 0) {
        pendingReset_ = true;
        return;
    }
    for (auto* o : observers_)
        o->tableReset();
}

// --- sorting ---

void Table::sort(std::string_view fieldList, bool caseInsensitive) {
    checkBrowse();
    std::vector<std::size_t> keys;
    while (!fieldList.empty()) {
        // The list is split on ";" and trimmed, so "Grupa; Numer" gives two keys. Empty pieces are
        // skipped, and an unknown name raises logic_error.
        const auto semi = fieldList.find(';');
        const std::string_view name = trimBlanks(fieldList.substr(0, semi));
        if (!name.empty()) keys.push_back(field(name));
        fieldList = semi == std::string_view::npos ? std::string_view{} : fieldList.substr(semi + 1);
    }
    // Sort keys are prepared once per row, so upper-casing is not repeated
    // in every comparison.
    std::vector<std::vector<Value>> prepared(rows_.size());
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        prepared[r].reserve(keys.size());
        for (std::size_t k : keys) {
            const Value& v = rows_[r].values[k];
            const auto* s = std::get_if<std::string>(&v);
            prepared[r].push_back(caseInsensitive && s ? Value{upperCp1250(*s)} : v);
        }
    }
    std::vector<std::size_t> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    // stable_sort keeps the earlier order of rows whose keys are equal.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const int c = compareValues(prepared[a][k], prepared[b][k]);
            if (c != 0) return c < 0;
        }
        return false;
    });
    // The bookmark is taken before rows move, so the cursor follows its record to the new
    // position.
    const Bookmark current = bookmark();
    std::vector<Record> sorted;
    sorted.reserve(rows_.size());
    for (std::size_t i : order)
        sorted.push_back(std::move(rows_[i]));
    rows_ = std::move(sorted);
    indexChanged();
    if (current) cursor_ = rowOf(current);
    notifyReset();
}

} // namespace zelny
