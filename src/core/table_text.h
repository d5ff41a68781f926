// SPDX-License-Identifier: MIT
// What the check asks of a table's bytes before it reads them, the same for
// every front end: the command line reads a file's bytes, the page an opened
// file's, and both give them to the check as they are on disk.
#ifndef DDS_TABLE_TEXT_H_
#define DDS_TABLE_TEXT_H_

#include "table_reader.h"

namespace dds {

// Throws TableReadError, naming the table, for a source in UTF-16 or UTF-32
// (told by the byte-order mark that such a file begins with): the assembler
// reads one byte a character, so such a file builds no firmware, and read as
// bytes its words would be wrong. Any other bytes are the reader's: a byte
// that is not UTF-8 is one more character of a comment, where it can stand.
void RefuseWideText(const TableSource& source);

}  // namespace dds

#endif  // DDS_TABLE_TEXT_H_
