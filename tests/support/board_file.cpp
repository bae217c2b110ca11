// Reading board.txt into host files.
#include "support/board_file.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/notation.h"
#include "support/records.h"

namespace kelvanir::testing {
namespace {

// One piece of a line between bars. A bare word has its text in key and leaves value empty, which
// lets "local" be told from "local=x".
struct Field {
  std::string key;
  std::string value;
  bool bare = false;
};

// An access line as read, held back until the whole description is known, because USERS.SUP is
// sized by the final numbers of users and conferences.
struct Access {
  int user = 0;
  int conference = 0;
  std::int16_t flag = 0;
};

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// The notation of a single value: the same tokens as an expected line, without the line end.
std::string decodeValue(std::string_view value) {
  std::string bytes = decodeNotation(value);
  // Drops the two bytes of the line end that decoding adds; the size test keeps the subtraction
  // from wrapping below zero.
  if (bytes.size() >= 2) bytes.resize(bytes.size() - 2);
  return bytes;
}

// Yields at least one field even for an empty line, since the loop also runs with start equal to
// the size; callers rely on this when they take the front field as the record kind. A trailing bar
// therefore adds a bare field with an empty key, which the user, conference and access readers
// reject as unknown.
std::vector<Field> splitFields(std::string_view line) {
  std::vector<Field> fields;
  std::size_t start = 0;
  while (start <= line.size()) {
    std::size_t end = line.find('|', start);
    if (end == std::string_view::npos) end = line.size();
    const std::string_view piece = trim(line.substr(start, end - start));
    Field field;
    // Only the first "=" divides key from value, so "name=A=B" gives the value "A=B".
    if (const std::size_t equals = piece.find('='); equals != std::string_view::npos) {
      field.key = std::string(trim(piece.substr(0, equals)));
      // Trimming comes before decoding, so blanks written as "{3}" survive while those typed
      // around the value are lost.
      field.value = decodeValue(trim(piece.substr(equals + 1)));
    } else {
      field.key = std::string(piece);
      field.bare = true;
    }
    fields.push_back(std::move(field));
    start = end + 1;
  }
  return fields;
}

// Being a std::invalid_argument, it keeps the promise buildBoardFiles makes to its callers, and
// puts the line number in front of each message.
class LineError : public std::invalid_argument {
 public:
  LineError(int line, const std::string& what)
      : std::invalid_argument("board.txt line " + std::to_string(line) + ": " + what) {}
};

int toNumber(int line, const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end test refuses trailing text such as "12x"; the error code covers an empty text and a
  // number too large for int.
  if (error != std::errc() || end != text.data() + text.size()) {
    throw LineError(line, "not a number: " + text);
  }
  return value;
}

std::int16_t toInt16(int line, const std::string& text) {
  const int value = toNumber(line, text);
  // The range is tested on the int, before narrowing: 40000 is refused here instead of turning
  // into -25536.
  if (value < -32768 || value > 32767) throw LineError(line, "not a 16-bit value: " + text);
  return static_cast<std::int16_t>(value);
}

// Works on the decoded value, so "{i}" has to come through decodeNotation intact. With index 7,
// "Topic {i}" becomes "Topic 007"; from 1000 on the number simply takes four digits. The digits
// hold no brace, so searching again from the same place cannot loop forever.
std::string replaceIndex(std::string text, int index) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", index);
  for (std::size_t at = text.find("{i}"); at != std::string::npos; at = text.find("{i}", at)) {
    text.replace(at, 3, digits);
  }
  return text;
}

Bytes userRecord(int line, const std::vector<Field>& fields) {
  UserRecordBuilder user;
  // Field 0 is the record kind, so reading starts at 1. Setters of fields not given are not
  // called, which leaves those to the builder.
  for (std::size_t i = 1; i < fields.size(); ++i) {
    const Field& field = fields[i];
    if (field.key == "name") {
      user.name(field.value);
    } else if (field.key == "second") {
      user.secondName(field.value);
    } else if (field.key == "security") {
      user.security(toInt16(line, field.value));
    } else {
      throw LineError(line, "unknown user field: " + field.key);
    }
  }
  return user.bytes();
}

// The records of one conference line (several with repeat=N).
std::vector<Bytes> conferenceRecords(int line, const std::vector<Field>& fields) {
  int repeat = 1;
  // The repeat count is looked up first because it may stand anywhere in the line, while the
  // records need it before they are built. A count of 0 gives no records.
  for (std::size_t i = 1; i < fields.size(); ++i) {
    if (fields[i].key == "repeat") repeat = toNumber(line, fields[i].value);
  }
  std::vector<Bytes> records;
  for (int index = 1; index <= repeat; ++index) {
    // A new builder for each record, with all fields applied again, so that only the index differs
    // between the copies.
    ConferenceRecordBuilder conference;
    for (std::size_t i = 1; i < fields.size(); ++i) {
      const Field& field = fields[i];
      if (field.key == "name") {
        conference.name(replaceIndex(field.value, index));
      } else if (field.key == "network") {
        conference.network(field.value);
      } else if (field.key == "local" && field.bare) {
        conference.local();
      } else if (field.key == "security") {
        conference.security(toInt16(line, field.value));
      } else if (field.key == "alias") {
        conference.alias(toInt16(line, field.value));
      } else if (field.key == "check") {
        conference.supplementCheck(toInt16(line, field.value));
      } else if (field.key != "repeat") {
        throw LineError(line, "unknown conference field: " + field.key);
      }
    }
    records.push_back(conference.bytes());
  }
  return records;
}

// User and conference start at 0, so leaving either out fails the same test as a number below 1;
// an omitted flag stays 0. The upper limits are tested in buildBoardFiles, once the totals are
// known.
Access accessFlag(int line, const std::vector<Field>& fields) {
  Access access;
  for (std::size_t i = 1; i < fields.size(); ++i) {
    const Field& field = fields[i];
    if (field.key == "user") {
      access.user = toNumber(line, field.value);
    } else if (field.key == "conference") {
      access.conference = toNumber(line, field.value);
    } else if (field.key == "flag") {
      access.flag = toInt16(line, field.value);
    } else {
      throw LineError(line, "unknown access field: " + field.key);
    }
  }
  if (access.user < 1 || access.conference < 1)
    throw LineError(line, "access needs user and conference");
  return access;
}

}  // namespace

// Works in two passes: the lines are first gathered into lists, then the files are built from the
// totals. An access line may thus stand before the users and conferences it refers to.
std::map<std::filesystem::path, Bytes> buildBoardFiles(std::string_view description) {
  std::filesystem::path userDir;
  std::filesystem::path dataDir;
  std::vector<Bytes> users;
  std::vector<Bytes> conferences;
  std::vector<Access> accesses;
  int fileAreas = 0;

  int lineNumber = 0;
  std::size_t start = 0;
  while (start < description.size()) {
    std::size_t end = description.find('\n', start);
    if (end == std::string_view::npos) end = description.size();
    const std::string_view line = trim(description.substr(start, end - start));
    // Advanced, like the line number, before blank and comment lines are skipped, so errors name
    // the line as an editor counts it.
    start = end + 1;
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;

    const std::vector<Field> fields = splitFields(line);
    const std::string& kind = fields.front().key;
    if (kind == "directories") {
      for (std::size_t i = 1; i < fields.size(); ++i) {
        if (fields[i].key == "users") {
          userDir = fields[i].value;
        } else if (fields[i].key == "data") {
          dataDir = fields[i].value;
        } else {
          throw LineError(lineNumber, "unknown directory: " + fields[i].key);
        }
      }
    } else if (kind == "user") {
      users.push_back(userRecord(lineNumber, fields));
    } else if (kind == "conference") {
      for (Bytes& record : conferenceRecords(lineNumber, fields)) conferences.push_back(record);
    } else if (kind == "access") {
      accesses.push_back(accessFlag(lineNumber, fields));
    } else if (kind == "fileareas") {
      // The count is a bare word, so it is found in key, not in value.
      if (fields.size() != 2 || !fields[1].bare) throw LineError(lineNumber, "fileareas | N");
      fileAreas = toNumber(lineNumber, fields[1].key);
    } else {
      throw LineError(lineNumber, "unknown record kind: " + kind);
    }
  }

  std::map<std::filesystem::path, Bytes> files;
  files[userDir / "USERS.DAT"] = joinRecords(users);
  files[dataDir / "MCONF.DAT"] = joinRecords(conferences);
  // Each area is 1280 zero bytes, so 3 areas give 3840. If several fileareas lines occur, the last
  // one counts.
  files[dataDir / "FAREA.DAT"] = Bytes(1280 * static_cast<std::size_t>(fileAreas), '\0');
  if (!accesses.empty()) {
    SupplementBuilder supplement(static_cast<int>(users.size()),
                                 static_cast<int>(conferences.size()), fileAreas);
    for (const Access& access : accesses) {
      // Tested against the totals after reading, so the message can name no line.
      if (access.user > static_cast<int>(users.size()) ||
          access.conference > static_cast<int>(conferences.size())) {
        throw std::invalid_argument("board.txt: access beyond the board's users or conferences");
      }
      supplement.access(access.user, access.conference, access.flag);
    }
    files[dataDir / "USERS.SUP"] = supplement.bytes();
  }
  return files;
}

}  // namespace kelvanir::testing
