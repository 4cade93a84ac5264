/*
 * Runs a statement through the Database, keeps its result as a scrollable dataset, and collects
 * changes until they are written back. As long as nothing is edited, a row is just its number in
 * the libpq result, and values are parsed from the server's text on each read. The first edit,
 * insert or delete builds a row list over that result. Changes then go from the edit buffer
 * through post() into the row's cached values, applyUpdates() sends them as statements, and
 * commitUpdates() makes them the new originals. State and data changes travel from the query to
 * its data sources and on to their links.
 */
#include "platform/db/Query.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "platform/db/DataSource.h"
#include "platform/db/ServerTypes.h"
#include "platform/oracle/SqlLexer.h"
#include "platform/text/Text.h"
#include "platform/values/Errors.h"

namespace platform::db {
namespace {

// Decodes the server's hex form of a bytea, two digits to a byte; text without the \x prefix is
// taken as the bytes themselves.
Bytes decodeBytea(std::string_view text) {
    Bytes bytes;
    if (!text.starts_with("\\x"))
        return Bytes{std::string(text)};
    // Digits sort before letters in ASCII, and setting bit 0x20 turns A-F into a-f. For "4a" the
    // nibbles are 4 and 10, and 4 << 4 | 10 gives 74, the byte 0x4a.
    auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    bytes.data.reserve((text.size() - 2) / 2);
    for (size_t i = 2; i + 1 < text.size(); i += 2)
        bytes.data += static_cast<char>(nibble(text[i]) << 4 | nibble(text[i + 1]));
    return bytes;
}

// Accepts only a text that is a number from its first to its last character.
template <typename T>
T parseNumber(std::string_view text) {
    T value{};
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "12abc" shows no error code and is
    // caught only by the end pointer. A value out of T's range, such as 3000000000 for a 32-bit
    // integer, is reported through ec.
    if (ec != std::errc() || ptr != text.data() + text.size())
        throw ConversionError("'" + std::string(text) + "' is not a valid number");
    return value;
}

// A column name as Oracle reports it: one that came from an unquoted identifier (PostgreSQL folds it
// to lower case) in upper case; a quoted alias with upper-case letters as written.
std::string oracleColumnName(std::string name) {
    // So "order_id" is reported as "ORDER_ID", while "OrderId" stays as it is.
    if (std::ranges::any_of(name, [](char c) { return c >= 'A' && c <= 'Z'; }))
        return name;
    return upperCase(name);
}

DateTime parseServerDateTime(std::string_view text) {
    // timestamptz comes with its offset; the module works in the session's local time.
    const size_t offset = text.size() > 19 ? text.find_first_of("+-", 19) : std::string_view::npos;
    // The search starts at 19, the length of "2024-01-31 10:20:30", because the dashes of the date
    // would otherwise pass for an offset. In "2024-01-31 10:20:30.5+02" the sign is found at 21
    // and the text is cut there; the clock reading itself is not shifted.
    if (offset != std::string_view::npos)
        text = text.substr(0, offset);
    return DateTime::parseIso(text);
}

// Compares for locate(). The kind of the field decides how both sides are converted, so a wanted
// text "10" can match a numeric 10. Null matches null and nothing else, whatever the options say.
bool sameValue(const Variant& fieldValue, FieldKind kind, const Variant& wanted, LocateOptions options) {
    if (wanted.isNull() || fieldValue.isNull())
        return wanted.isNull() && fieldValue.isNull();
    switch (kind) {
        case FieldKind::Float:
        case FieldKind::Integer:
        case FieldKind::SmallInt:
        case FieldKind::LargeInt:
            return fieldValue.toDouble() == wanted.toDouble();
        case FieldKind::DateTime:
            return fieldValue.toDateTime() == wanted.toDateTime();
        case FieldKind::Boolean:
            return fieldValue.toBool() == wanted.toBool();
        case FieldKind::String:
        case FieldKind::Memo:
        case FieldKind::Blob:
            break;
    }
    // With partialKey only as many characters of the field as the wanted text has are compared:
    // "Smith" is cut to "Smi" when "Smi" is wanted. A wanted text that is empty but not null
    // therefore matches every field that is not null.
    const std::string have = fieldValue.toString(), want = wanted.toString();
    const std::string_view compared =
        options.partialKey ? std::string_view(have).substr(0, want.size()) : have;
    return options.caseInsensitive ? equalsIgnoreCase(compared, want) : compared == want;
}

}  // namespace

// ---- Field ----------------------------------------------------------------------------------------

Variant Field::value() const {
    // A cell is either a pointer to a value held by the query or the number of a result row still
    // to be parsed.
    const Query::Cell cell = query_->currentCell(index_);
    return cell.stored ? *cell.stored : query_->resultValue(cell.source, index_);
}

// The raw text of the current row, for readers that can do without a Variant. Nothing is returned
// for a null, and also when the value comes from the edit buffer or the cache, so callers must
// fall back to value() instead of assuming null. The view points into the result and dies with it
// in close().
std::optional<std::string_view> Field::serverText() const {
    return query_->rowText(query_->cursor_, index_);
}

// The value before the pending changes: as read from the server, or as of the last
// commitUpdates(). A row inserted since then has none and gives null.
Variant Field::oldValue() const {
    query_->checkActive();
    if (query_->isEmpty())
        return Variant();
    if (!query_->rowsBuilt_)
        return query_->resultValue(query_->cursor_, index_);
    return query_->originalValue(query_->currentRow(), index_);
}

bool Field::blobModified() const {
    // The flags stay in place after a post, so the state is tested first; they count only while a
    // record is being edited or inserted.
    return query_->state_ != DataSetState::Browse && query_->state_ != DataSetState::Inactive &&
           query_->blobModified_.at(index_);
}

// Adds the field's name to a failed conversion. value() is read outside the try block, so an error
// raised while reading passes unchanged.
template <typename T, typename Convert>
T Field::converted(Convert convert) const {
    const Variant v = value();
    try {
        return convert(v);
    } catch (const ConversionError& e) {
        throw ConversionError(std::string(e.what()) + " for field '" + name_ + "'");
    }
}

std::string Field::asString() const {
    // The typed readers take this short way for values still lying in the result; nulls, edited
    // and cached values go through the Variant below.
    if (kind_ == FieldKind::String || kind_ == FieldKind::Memo)
        if (const auto text = serverText())
            return std::string(*text);
    return value().toString();
}
double Field::asFloat() const {
    if (kind_ == FieldKind::Float)
        if (const auto text = serverText())
            return parseNumber<double>(*text);
    return converted<double>([](const Variant& v) { return v.toDouble(); });
}
std::int32_t Field::asInteger() const {
    if (kind_ == FieldKind::Integer || kind_ == FieldKind::SmallInt)
        if (const auto text = serverText())
            return parseNumber<std::int32_t>(*text);
    return converted<std::int32_t>([](const Variant& v) { return v.toInt(); });
}
std::int64_t Field::asLargeInt() const {
    return converted<std::int64_t>([](const Variant& v) { return v.toInt64(); });
}
bool Field::asBoolean() const {
    if (kind_ == FieldKind::Boolean)
        if (const auto text = serverText())
            return *text == "t";
    // The server writes booleans as "t" and "f" in its text format.
    return converted<bool>([](const Variant& v) { return v.toBool(); });
}
DateTime Field::asDateTime() const {
    if (kind_ == FieldKind::DateTime)
        if (const auto text = serverText())
            return parseServerDateTime(*text);
    return converted<DateTime>([](const Variant& v) { return v.toDateTime(); });
}
Bytes Field::asBytes() const {
    // There is no short way for bytes, as the server's text has to be decoded first, which value()
    // does.
    return value().toBytes();
}

// Converts the value to the field's own kind before it reaches the edit buffer, so the buffer
// holds either that kind or null. A failed conversion throws before setCurrentValue(), leaving the
// buffer as it was.
void Field::setValue(const Variant& v) {
    Variant stored;
    // An empty text clears a field of any kind, as a cleared edit box means no value.
    const bool emptyText = v.type() == Variant::Type::String && v.toString().empty();
    try {
        if (!v.isNull() && !emptyText)
            switch (kind_) {
                case FieldKind::String:
                case FieldKind::Memo:
                    // A value of another type may also turn into an empty text; it is stored as
                    // null too, as Oracle makes no difference between '' and null.
                    if (std::string s = v.toString(); !s.empty())
                        stored = std::move(s);
                    break;
                case FieldKind::Float:
                    stored = v.toDouble();
                    break;
                case FieldKind::Integer:
                case FieldKind::SmallInt:
                    stored = v.toInt();
                    break;
                case FieldKind::LargeInt:
                    stored = v.toInt64();
                    break;
                case FieldKind::Boolean:
                    stored = v.toBool();
                    break;
                case FieldKind::DateTime:
                    stored = v.toDateTime();
                    break;
                case FieldKind::Blob:
                    stored = v.toBytes();
                    break;
            }
    } catch (const ConversionError& e) {
        throw ConversionError(std::string(e.what()) + " for field '" + name_ + "'");
    }
    query_->setCurrentValue(*this, std::move(stored));
}

// ---- Query ----------------------------------------------------------------------------------------

Query::Query(std::string databaseAlias)
    : databaseName_(std::move(databaseAlias)), sql_([this] { sqlChanged(); }) {}

// Closing comes first, while the sources are still attached and can be told. Their pointers are
// then cleared, or a source that outlives the query would later erase itself from a destroyed
// list.
Query::~Query() {
    close();
    for (DataSource* source : sources_)
        source->dataSet_ = nullptr;
}

// An open result belongs to the former database, so the dataset is closed before the name changes;
// pending cached updates go with it.
void Query::setDatabaseName(std::string alias) {
    close();
    databaseName_ = std::move(alias);
}

// Runs on each change of the SQL text. The fields and rows of the former statement no longer fit,
// and the parameter list must follow the names in the new text.
void Query::sqlChanged() {
    close();
    params_.rebuild(parameterNames(sql_.text()));
}

void Query::checkActive() const {
    if (!active())
        throw DatabaseError("Cannot perform this operation on a closed dataset");
}

// Editing depends on cached updates because post() writes to the row list only; the server sees a
// change when applyUpdates() runs.
void Query::requireEditable() const {
    checkActive();
    if (!cachedUpdates_)
        throw DatabaseError("Cannot modify a read-only dataset: editing needs cached updates");
}

// Called before the cursor moves. A record being edited is posted, not dropped, and an exception
// from beforePost keeps the cursor where it is.
void Query::checkBrowseMode() {
    checkActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        post();
}

// Compares names without regard to case. When a join returns two columns of one name, the first is
// found.
Field* Query::findField(std::string_view name) const {
    for (const auto& f : fields_)
        if (equalsIgnoreCase(f->fieldName(), name))
            return f.get();
    return nullptr;
}

Field& Query::fieldByName(std::string_view name) const {
    if (Field* f = findField(name))
        return *f;
    throw DatabaseError("Field '" + std::string(name) + "' not found");
}

void Query::open() {
    if (active())
        return;
    // Fires before the database is looked up and the SQL and parameters are read, so the handler
    // can still change them.
    fire(beforeOpen);
    Database& db = database();
    PgResult result = db.execute(sql_.text(), params_);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        throw DatabaseError("The statement returned no rows to open");

    // No member has been set up to here, so a statement that fails or yields no row set leaves the
    // dataset closed.
    const std::vector<FieldKind> kinds = db.fieldKinds(result.get());
    for (int i = 0; i < PQnfields(result.get()); ++i) {
        const int mod = PQfmod(result.get(), i);
        // For a varchar the type modifier is the declared length plus 4: varchar(20) reports 24
        // and gives 20. Without a declared length it is -1, and the size becomes 0.
        const int size = kinds[i] == FieldKind::String && mod > 4 ? mod - 4 : 0;
        fields_.push_back(
            std::make_unique<Field>(*this, oracleColumnName(PQfname(result.get(), i)), kinds[i], i, size));
    }
    const int n = PQntuples(result.get());
    rowsBuilt_ = false;
    resultRows_ = n;
    // Reserves one bookmark for each row: with nextId_ at 101 and three rows, the rows get 101 to
    // 103 and nextId_ becomes 104. The counter is not reset by close(), so a bookmark from an
    // earlier opening matches no row of this one.
    firstId_ = nextId_;
    nextId_ += static_cast<Bookmark>(n);
    result_ = std::move(result);
    cursor_ = n ? 0 : -1;
    bof_ = true;
    eof_ = n == 0;
    db.registerDataset(this);
    // Kept so that close() unregisters from the very connection that holds the registration,
    // without another lookup by name.
    openedOn_ = &db;
    // Sources are notified from here on and may read fields at once, so fields, result and cursor
    // must already be in place.
    setState(DataSetState::Browse);
    fire(afterOpen);
    fire(afterScroll);
    notifyData(nullptr);
}

// Drops the result, the fields and any cached updates without asking. Field pointers and text
// views obtained earlier are invalid afterwards. The state changes last, so that listeners find
// the dataset already emptied.
void Query::close() {
    if (!active())
        return;
    if (openedOn_)
        openedOn_->unregisterDataset(this);
    openedOn_ = nullptr;
    result_.reset();
    fields_.clear();
    rows_.clear();
    visible_.clear();
    rowsBuilt_ = false;
    resultRows_ = 0;
    buffer_.clear();
    blobModified_.clear();
    cursor_ = -1;
    bof_ = eof_ = true;
    setState(DataSetState::Inactive);
    notifyData(nullptr);
}

void Query::execSql() {
    PgResult result = database().execute(sql_.text(), params_);
    const char* affected = PQcmdTuples(result.get());
    // libpq returns an empty text for statements that count no rows, such as CREATE TABLE; that
    // becomes 0.
    rowsAffected_ = *affected ? std::atoi(affected) : 0;
}

// ---- values ---------------------------------------------------------------------------------------

bool Query::resultNull(int source, int column) const {
    return PQgetisnull(result_.get(), source, column);
}

// The view lies in the result's own memory. A null also yields an empty text, which is why callers
// ask resultNull() when the text is empty.
std::string_view Query::resultText(int source, int column) const {
    return {PQgetvalue(result_.get(), source, column),
            static_cast<size_t>(PQgetlength(result_.get(), source, column))};
}

// Parses the server's text according to the field's kind, anew on each call; nothing is kept. The
// column must have its entry in fields_.
Variant Query::resultValue(int source, int column) const {
    const std::string_view text = resultText(source, column);
    // Only an empty text may be null.
    if (text.empty() && resultNull(source, column))
        return Variant();
    switch (fields_[column]->kind()) {
        case FieldKind::String:
        case FieldKind::Memo:
            return std::string(text);
        case FieldKind::Float:
            return parseNumber<double>(text);
        case FieldKind::Integer:
        case FieldKind::SmallInt:
            return parseNumber<std::int32_t>(text);
        case FieldKind::LargeInt:
            return parseNumber<std::int64_t>(text);
        case FieldKind::Boolean:
            return text == "t";
        case FieldKind::DateTime:
            return parseServerDateTime(text);
        case FieldKind::Blob:
            return decodeBytea(text);
    }
    return Variant();
}

// A row can have two layers of values over the result: base, written by commitUpdates(), and
// current, written by post(). An empty vector means the layer is absent. This reads below current;
// a row with neither base nor source was inserted and has no original.
Variant Query::originalValue(const Row& row, int column) const {
    if (!row.base.empty())
        return row.base[column];
    if (row.source >= 0)
        return resultValue(row.source, column);
    return Variant();
}

// The posted value if there is one, else the original. For a 10 read from the server and posted as
// 12, this gives 12 and originalValue() 10; after commitUpdates() both give 12.
Variant Query::storedValue(const Row& row, int column) const {
    if (!row.current.empty())
        return row.current[column];
    return originalValue(row, column);
}

// Finds where a displayed value lives without copying it, in the same order of layers as
// storedValue() but with the edit buffer on top for the cursor's row. The pointer in the cell is
// good only until the row or the buffer changes.
Query::Cell Query::cellAt(int row, int column) const {
    // Static because the returned cell points to it after the call has ended.
    static const Variant kNull;
    checkActive();
    if (row == cursor_) {
        if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
            return {&buffer_.at(column)};
        // On an empty dataset the cursor is -1, and reading a field gives null instead of an
        // out-of-range error.
        if (isEmpty())
            return {&kNull};
    }
    if (!rowsBuilt_) {
        if (row < 0 || row >= resultRows_)
            throw std::out_of_range("Query: no row " + std::to_string(row));
        return {nullptr, row};
    }
    // visible_ translates a displayed row number into an index of rows_, which also holds the
    // deleted rows.
    const Row& stored = rows_.at(visible_.at(row));
    if (!stored.current.empty())
        return {&stored.current[column]};
    if (!stored.base.empty())
        return {&stored.base[column]};
    if (stored.source < 0)
        return {&kNull};
    return {nullptr, stored.source};
}

std::optional<std::string_view> Query::rowText(int row, int column) const {
    // The common case first, without a look at the row list: rows as read, none being edited.
    int source = row;
    if (rowsBuilt_ || state_ != DataSetState::Browse || row < 0 || row >= resultRows_) {
        const Cell cell = cellAt(row, column);
        // The value is held as a Variant and has no server text; the caller has to read it the
        // other way.
        if (cell.stored)
            return std::nullopt;
        source = cell.source;
    }
    const std::string_view text = resultText(source, column);
    // Only an empty text may be null.
    if (text.empty() && resultNull(source, column))
        return std::nullopt;
    return text;
}

// Changes the buffer only; the row itself follows in post() or stays untouched in cancel().
// Passing the field on lets listeners refresh that one value.
void Query::setCurrentValue(Field& field, Variant value) {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        throw DatabaseError("Dataset not in edit or insert mode");
    buffer_.at(field.index()) = std::move(value);
    if (field.isBlob())
        blobModified_[field.index()] = true;
    notifyData(&field);
}

// Reads a value at any displayed row without moving the cursor. Unlike a field of an empty
// dataset, a row that does not exist raises an error.
Variant Query::rowValue(int row, int column) const {
    checkActive();
    if (row == cursor_ && (state_ == DataSetState::Edit || state_ == DataSetState::Insert))
        return buffer_.at(column);
    if (!rowsBuilt_) {
        if (row < 0 || row >= resultRows_)
            throw std::out_of_range("Query::rowValue: no such row");
        return resultValue(row, column);
    }
    return storedValue(rows_.at(visible_.at(row)), column);
}

// Needs the row list and a cursor on a row; otherwise at() throws. The reference does not survive
// an insertion into rows_ or an erasure.
Query::Row& Query::currentRow() {
    return rows_.at(visible_.at(cursor_));
}
const Query::Row& Query::currentRow() const {
    return rows_.at(visible_.at(cursor_));
}

// ---- navigation -----------------------------------------------------------------------------------

void Query::moveTo(int visibleIndex) {
    // Callers set bof_ and eof_ beforehand, so the afterScroll handler sees flags that fit the new
    // position.
    cursor_ = visibleIndex;
    fire(afterScroll);
    notifyData(nullptr);
}

void Query::first() {
    checkBrowseMode();
    bof_ = true;
    eof_ = isEmpty();
    moveTo(isEmpty() ? -1 : 0);
}

void Query::last() {
    checkBrowseMode();
    eof_ = true;
    bof_ = isEmpty();
    // Gives -1 on an empty dataset, the cursor value that stands for no row.
    moveTo(recordCount() - 1);
}

void Query::next() {
    checkBrowseMode();
    // The cursor stays on the last row and only eof_ is set, without a scroll event. A loop until
    // eof over three rows visits 0, 1 and 2, and the third call ends it.
    if (cursor_ + 1 >= recordCount()) {
        eof_ = true;
        return;
    }
    bof_ = eof_ = false;
    moveTo(cursor_ + 1);
}

void Query::prior() {
    checkBrowseMode();
    // The mirror of next(): on the first row only bof_ is set.
    if (cursor_ <= 0) {
        bof_ = true;
        return;
    }
    bof_ = eof_ = false;
    moveTo(cursor_ - 1);
}

// Record numbers count from 1 and the cursor from 0, so record 3 is cursor position 2.
void Query::setRecNo(int recNo) {
    checkBrowseMode();
    if (recNo < 1 || recNo > recordCount())
        throw DatabaseError("Record number out of range");
    bof_ = eof_ = false;
    moveTo(recNo - 1);
}

// Searches the displayed rows from the top, wherever the cursor stands, and moves to the first one
// that matches all keys. Without a match the cursor and its flags stay as they are, but an edit in
// progress has been posted all the same.
bool Query::locate(std::string_view keyFields, const std::vector<Variant>& values, LocateOptions options) {
    checkBrowseMode();
    std::vector<Field*> keys;
    size_t start = 0;
    // "ID;NAME" is split at 2, then start is 3 and end 7, the length; start becomes 8 and the loop
    // ends. The test is <= so that a trailing ';' gives one more, empty name to look up instead of
    // being passed over.
    while (start <= keyFields.size()) {
        size_t end = keyFields.find(';', start);
        if (end == std::string_view::npos)
            end = keyFields.size();
        keys.push_back(&fieldByName(keyFields.substr(start, end - start)));
        start = end + 1;
    }
    if (keys.size() != values.size())
        throw DatabaseError("Locate needs one value for each key field");
    for (int i = 0; i < recordCount(); ++i) {
        bool match = true;
        for (size_t k = 0; k < keys.size() && match; ++k) {
            const int column = keys[k]->index();
            // Searching does not build the row list; rows as read are parsed straight from the
            // result.
            const Variant value =
                rowsBuilt_ ? storedValue(rows_[visible_[i]], column) : resultValue(i, column);
            match = sameValue(value, keys[k]->kind(), values[k], options);
        }
        if (match) {
            bof_ = eof_ = false;
            moveTo(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

// Gives 0 when there is no row. The computed id equals the one buildRows() assigns later, so a
// bookmark taken before the first edit still holds after it.
Bookmark Query::bookmark() const {
    checkActive();
    if (isEmpty())
        return 0;
    return rowsBuilt_ ? currentRow().id : firstId_ + static_cast<Bookmark>(cursor_);
}

bool Query::bookmarkValid(Bookmark bookmark) const {
    // The lower bound is tested first, so the subtraction cannot go below zero. On a closed
    // dataset resultRows_ is 0 and nothing is valid.
    if (!rowsBuilt_)
        return bookmark >= firstId_ && bookmark - firstId_ < static_cast<Bookmark>(resultRows_);
    // Only displayed rows count, so the bookmark of a deleted row is invalid until cancelUpdates()
    // brings the row back.
    return std::ranges::any_of(visible_, [&](size_t r) { return rows_[r].id == bookmark; });
}

void Query::gotoBookmark(Bookmark bookmark) {
    checkBrowseMode();
    if (!rowsBuilt_ && bookmarkValid(bookmark)) {
        bof_ = eof_ = false;
        moveTo(static_cast<int>(bookmark - firstId_));
        return;
    }
    // While the row list is not built, visible_ is empty, so an invalid bookmark falls through to
    // the error.
    for (size_t i = 0; i < visible_.size(); ++i)
        if (rows_[visible_[i]].id == bookmark) {
            bof_ = eof_ = false;
            moveTo(static_cast<int>(i));
            return;
        }
    throw DatabaseError("Record not found: the bookmark is no longer valid");
}

// Goes from plain result rows to a row list, at the first change; a dataset that is only read
// never pays for it. The rows get no values, just the number of their result row, and the list
// stays until close().
void Query::buildRows() {
    if (rowsBuilt_)
        return;
    rows_.resize(static_cast<size_t>(resultRows_));
    visible_.resize(static_cast<size_t>(resultRows_));
    for (int i = 0; i < resultRows_; ++i) {
        rows_[i].id = firstId_ + static_cast<Bookmark>(i);
        rows_[i].source = i;
        visible_[i] = static_cast<size_t>(i);
    }
    rowsBuilt_ = true;
}

// Deleted rows stay in rows_, because applyUpdates() still needs them, but are left out here. Must
// run after each insertion, erasure or change of status to or from Deleted, as the indexes in
// visible_ are stale until then.
void Query::rebuildVisible() {
    visible_.clear();
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].status != UpdateStatus::Deleted)
            visible_.push_back(i);
}

// ---- editing --------------------------------------------------------------------------------------

void Query::edit() {
    requireEditable();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return;
    // There is no record to edit, so a new one is begun.
    if (isEmpty()) {
        insert();
        return;
    }
    buildRows();
    // Loads every column, not just those about to change, because post() stores the whole buffer
    // as the row's values.
    buffer_.resize(fields_.size());
    for (size_t c = 0; c < fields_.size(); ++c)
        buffer_[c] = storedValue(currentRow(), static_cast<int>(c));
    blobModified_.assign(fields_.size(), false);
    setState(DataSetState::Edit);
}

// Puts an empty row before the current one, or at the end, and moves the cursor to it. A record
// still being edited or inserted is posted first.
void Query::startInsert(bool atEnd) {
    requireEditable();
    checkBrowseMode();
    buildRows();
    Row row;
    row.id = nextId_++;
    row.status = UpdateStatus::Inserted;
    // The position is an index of rows_, not a displayed number. With row 1 of four deleted,
    // visible_ is 0, 2, 3; at cursor 1 the new row goes to index 2, visible_ becomes 0, 2, 3, 4,
    // and the cursor is 1 again.
    size_t position = rows_.size();
    if (!atEnd && cursor_ >= 0)
        position = visible_[cursor_];
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(position), std::move(row));
    rebuildVisible();
    cursor_ = static_cast<int>(std::ranges::find(visible_, position) - visible_.begin());
    bof_ = eof_ = false;
    buffer_.assign(fields_.size(), Variant());
    blobModified_.assign(fields_.size(), false);
    // Buffer and state are set before onNewRecord, so that its handler can assign default values
    // to the fields.
    setState(DataSetState::Insert);
    fire(onNewRecord);
    fire(afterScroll);
    notifyData(nullptr);
}

void Query::insert() {
    startInsert(false);
}
void Query::append() {
    startInsert(true);
}

// Moves the edit buffer into the row's cached values; nothing is sent to the server.
void Query::post() {
    checkActive();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return;
    // The record is still in edit here: the handler can change fields, and an exception from it
    // leaves the edit open.
    fire(beforePost);
    Row& row = currentRow();
    row.current = buffer_;
    // An inserted row keeps its status however often it is edited, since the server does not know
    // it yet and needs an insert, not an update.
    if (row.status == UpdateStatus::Unmodified)
        row.status = UpdateStatus::Modified;
    buffer_.clear();
    setState(DataSetState::Browse);
    fire(afterPost);
    notifyData(nullptr);
}

// Drops the buffer. An edited row falls back to its stored values, while a row being inserted is
// removed altogether.
void Query::cancel() {
    checkActive();
    if (state_ == DataSetState::Insert) {
        const size_t position = visible_[cursor_];
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(position));
        rebuildVisible();
        // The row that followed the removed one takes over its place. After an append to three
        // rows the cursor was 3 and becomes 2; with no row left it becomes -1.
        cursor_ = std::min(cursor_, static_cast<int>(visible_.size()) - 1);
    }
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
        buffer_.clear();
        setState(DataSetState::Browse);
        fire(afterScroll);
        notifyData(nullptr);
    }
}

void Query::deleteRecord() {
    requireEditable();
    // A row still being inserted was never posted, so it is just cancelled, without the delete
    // events.
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    if (state_ == DataSetState::Edit)
        cancel();
    if (isEmpty())
        throw DatabaseError("Cannot perform this operation on an empty dataset");
    // Fires before anything is changed, so an exception from the handler keeps the record.
    fire(beforeDelete);
    buildRows();
    const size_t position = visible_[cursor_];
    // An inserted row is unknown to the server and can vanish at once; any other must stay,
    // marked, until applyUpdates() has deleted it there.
    if (rows_[position].status == UpdateStatus::Inserted)
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(position));
    else
        rows_[position].status = UpdateStatus::Deleted;
    rebuildVisible();
    cursor_ = std::min(cursor_, static_cast<int>(visible_.size()) - 1);
    eof_ = bof_ = visible_.empty();
    fire(afterDelete);
    fire(afterScroll);
    notifyData(nullptr);
}

// ---- cached updates -------------------------------------------------------------------------------

void Query::setCachedUpdates(bool on) {
    if (on == cachedUpdates_)
        return;
    if (!on && updatesPending())
        throw DatabaseError("Cannot turn cached updates off while updates are pending");
    cachedUpdates_ = on;
}

// Only posted changes count; a record still in edit does not make the cache pending by itself.
bool Query::updatesPending() const {
    if (!rowsBuilt_)
        return false;
    // The row being inserted is not in the cache until it is posted.
    const Row* inserting = state_ == DataSetState::Insert ? &currentRow() : nullptr;
    return std::ranges::any_of(
        rows_, [&](const Row& r) { return &r != inserting && r.status != UpdateStatus::Unmodified; });
}

UpdateStatus Query::updateStatus() const {
    checkActive();
    return isEmpty() || !rowsBuilt_ ? UpdateStatus::Unmodified : currentRow().status;
}

// Writes one cached row with the update object's statement for the given kind. Parameters are
// matched to fields by name, and an unknown name raises an error.
void Query::applyRow(const Row& row, UpdateKind kind) {
    const std::string text = updateObject_->sql(kind).text();
    const auto tokens = tokenizeSql(text);
    const bool onlyComments = std::ranges::all_of(tokens, [](const SqlToken& t) {
        return t.kind == SqlToken::Kind::Space || t.kind == SqlToken::Kind::Comment;
    });
    // A statement that is empty or only a comment means that this kind of change is not written;
    // the row then counts as done.
    if (onlyComments)
        return;

    ParamList params;
    params.rebuild(parameterNames(text));
    for (int i = 0; i < params.count(); ++i) {
        Param& p = params[i];
        // The prefix old_ selects the original value. When a key changes from 5 to 7, "set ID =
        // :ID where ID = :old_ID" binds 7 and 5, so the row is found by the key the server still
        // has. A name that is just "old_" is an ordinary field name.
        const bool old = p.name().size() > 4 && equalsIgnoreCase(p.name().substr(0, 4), "old_");
        const Field& f = fieldByName(old ? std::string_view(p.name()).substr(4) : std::string_view(p.name()));
        p.setTyped(paramTypeOf(f.kind()), old ? originalValue(row, f.index()) : storedValue(row, f.index()));
    }
    PgResult result = database().execute(text, params);
    // A row that another session changed or removed meanwhile must not pass as written.
    const std::string affected = PQcmdTuples(result.get());
    // "0" means that the row was no longer found, "2" that the condition fits more than one row.
    // An empty text comes from a statement without a row count and passes.
    if (!affected.empty() && affected != "1")
        throw DatabaseError("Update failed: " + affected + " rows affected instead of 1");
}

// Sends the cached changes but begins and commits no transaction and leaves every status as it is.
// After an error part of the rows may have been sent, so the caller needs a transaction to roll
// back, and commitUpdates() belongs after a successful commit.
void Query::applyUpdates() {
    checkBrowseMode();
    if (!cachedUpdates_)
        throw DatabaseError("Cached updates are not enabled");
    if (!updatesPending())
        return;  // nothing posted to the cache
    if (!updateObject_)
        throw DatabaseError("No update object to write the cached updates");
    // Deletes go first, so that a new or changed row can take over a unique key from a deleted
    // one.
    for (const Row& row : rows_)
        if (row.status == UpdateStatus::Deleted)
            applyRow(row, UpdateKind::Delete);
    for (const Row& row : rows_) {
        if (row.status == UpdateStatus::Modified)
            applyRow(row, UpdateKind::Modify);
        if (row.status == UpdateStatus::Inserted)
            applyRow(row, UpdateKind::Insert);
    }
}

// Turns the cached changes into the original state, without contact to the server.
void Query::commitUpdates() {
    checkBrowseMode();
    if (!rowsBuilt_)
        return;
    // Erasing shifts the indexes of rows_, so the current row is found again by its id.
    const Bookmark here = bookmark();
    std::erase_if(rows_, [](const Row& r) { return r.status == UpdateStatus::Deleted; });
    for (Row& row : rows_) {
        if (row.status == UpdateStatus::Unmodified)
            continue;
        // The written values are what old_ parameters must refer to from now on. The explicit
        // clear matters because an empty current is the sign that nothing is posted.
        row.base = std::move(row.current);
        row.current.clear();
        row.status = UpdateStatus::Unmodified;
    }
    rebuildVisible();
    for (size_t i = 0; i < visible_.size(); ++i)
        if (rows_[visible_[i]].id == here)
            cursor_ = static_cast<int>(i);
}

// Discards every change since the last commitUpdates(): inserted rows go, deleted ones return,
// edited ones lose their posted values. base is kept, so rows return to the last committed values
// and not to those first read.
void Query::cancelUpdates() {
    checkActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        cancel();
    if (!rowsBuilt_) {
        bof_ = eof_ = isEmpty();
        notifyData(nullptr);
        return;
    }
    std::erase_if(rows_, [](const Row& r) { return r.status == UpdateStatus::Inserted; });
    for (Row& row : rows_) {
        row.current.clear();
        row.status = UpdateStatus::Unmodified;
    }
    rebuildVisible();
    // clamp needs an upper bound not below the lower one, so the empty case is handled apart. The
    // lower bound 0 brings the cursor back from -1 when all rows had been deleted.
    cursor_ = visible_.empty() ? -1 : std::clamp(cursor_, 0, static_cast<int>(visible_.size()) - 1);
    bof_ = eof_ = visible_.empty();
    notifyData(nullptr);
}

// ---- notifications --------------------------------------------------------------------------------

void Query::fire(const Event& event) {
    // Calling an empty std::function would throw, and handlers are optional.
    if (event)
        event(*this);
}

void Query::setState(DataSetState state) {
    // Sources hear of real changes only.
    if (state_ == state)
        return;
    state_ = state;
    notifyState();
}

void Query::notifyState() {
    if (controlsDisabled())
        return;
    // Works on a copy, because a handler may attach or detach a source and so change sources_
    // during the loop.
    for (DataSource* s : std::vector<DataSource*>(sources_))
        s->notifyState();
}

// A field means that only its value changed; nullptr stands for the whole record or the position.
void Query::notifyData(const Field* field) {
    if (controlsDisabled())
        return;
    for (DataSource* s : std::vector<DataSource*>(sources_))
        s->notifyData(field);
}

// disabledControls_ is a count, so nested pairs work: after two disables the second enable
// notifies. What was held back meanwhile is made up for by one state and one data notification. A
// surplus call does nothing.
void Query::enableControls() {
    if (disabledControls_ == 0)
        return;
    if (--disabledControls_ == 0) {
        notifyState();
        notifyData(nullptr);
    }
}

// ---- DataSource -----------------------------------------------------------------------------------

DataSource::DataSource(Query* dataSet) {
    setDataSet(dataSet);
}

// Both sides hold plain pointers to each other, so whichever goes first has to clear the other's.
// The query and the links are not owned here.
DataSource::~DataSource() {
    if (dataSet_)
        std::erase(dataSet_->sources_, this);
    for (DataLink* link : links_)
        link->linkedSource_ = nullptr;
}

DataLink::~DataLink() {
    if (linkedSource_)
        linkedSource_->removeLink(this);
}

// Leaves the former query's list before joining the new one. With nullptr it only detaches, and
// the links are notified in that case too, so they can drop what they show.
void DataSource::setDataSet(Query* dataSet) {
    if (dataSet_ == dataSet)
        return;
    if (dataSet_)
        std::erase(dataSet_->sources_, this);
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->sources_.push_back(this);
    notifyState();
    notifyData(nullptr);
}

void DataSource::addLink(DataLink* link) {
    if (link->linkedSource_ == this)
        return;
    // A link belongs to one source at a time; if the former kept it, it would go on notifying it
    // and later hold a dangling pointer.
    if (link->linkedSource_)
        link->linkedSource_->removeLink(link);
    links_.push_back(link);
    link->linkedSource_ = this;
}

void DataSource::removeLink(DataLink* link) {
    std::erase(links_, link);
    link->linkedSource_ = nullptr;
}

void DataSource::notifyState() {
    // Links are told before the handler, and from a copy, as a link may add or remove links while
    // it reacts.
    for (DataLink* link : std::vector<DataLink*>(links_))
        link->stateChanged();
    if (onStateChange)
        onStateChange();
}

void DataSource::notifyData(const Field* field) {
    for (DataLink* link : std::vector<DataLink*>(links_))
        link->dataChanged(field);
    if (onDataChange)
        onDataChange(field);
}

}  // namespace platform::db
