// The design file: JSON with "format": "sigilcraft-seal-design" and
// "version": 1. Every field but those two may be left out and takes its
// default; an unknown field, a value of the wrong type and a value out of
// range raise EDesignError naming the field ("title.height: ...").
//
//   {"format": "sigilcraft-seal-design", "version": 1, "convention": ...,
//    "shape": {...}, "border": {...}, "title": {...}, "code": {...},
//    "lines": [{...}], "emblem": "none" or {...}, "ink": ..., "bold": ...,
//    "name": {...}, "aged": {...}}
//
// Each field, its type and range, is a row of the table in DesignFields.h.
#pragma once
#include <QJsonObject>

#include <cstdint>
#include <string>

#include "seal/model/SealDesign.h"

inline constexpr const char* DesignFormatName = "sigilcraft-seal-design";
inline constexpr int DesignFormatVersion = 1;

QJsonObject DesignToJson(const TSealDesign& design);
TSealDesign DesignFromJson(const QJsonObject& object);

// UTF-8 JSON text, indented, ending in a newline.
std::string DesignToJsonText(const TSealDesign& design);
// Text that is not JSON raises EDesignError for the field "(file)" with
// the parser's message and the byte offset.
TSealDesign DesignFromJsonText(const std::string& utf8);

// A design file is a few kilobytes; anything this large is not one.
inline constexpr std::int64_t MaxDesignFileBytes = 4 << 20;

// The design file at path, for every reader of one (the commands and the
// studio). Only a regular file of at most MaxDesignFileBytes is read; a
// pipe, device or directory is refused without waiting (EFOpenError with
// the reason). Errors in the design name the file and the field
// ("d.json: title.height: ..."). A relative emblem file is taken from the
// design file's folder, wherever the program runs.
TSealDesign LoadDesignFile(const std::string& path);

// Sets one field by its path, the value given as text the way a command
// line or a table cell gives it: "title.text", "lines[1].offset",
// "shape.diameter", "emblem.builtin", "ink". Numbers are read as numbers;
// "emblem" takes "none". The design is checked afterwards as a whole.
void SetDesignField(TSealDesign& design, const std::string& path, const std::string& value);
