// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/formats/preset_archive_bytes.h"

#include "bas/md5.h"
#include "tests/formats/user_values_bytes.h"

namespace qndl::test {

// Builds preset files byte by byte, in a chunked layout and in an older flat one, without using
// the program's own preset writer. A metadata and record payload is made first, then wrapped with
// its MD5 into an archive, so payload changes must come before wrapping. A memory stream that
// refuses bytes past a limit stands in for a full disk.
Preset samplePreset() {
    Preset p;
    p.info.name = "Soft Grand";
    p.info.bank = "Jazz";
    p.info.author = "Someone";
    p.info.comment = "late evening";
    p.info.extraText = "my mappings";
    p.info.referenceName = "Grand";
    p.values.instrument = {"grandmodel", "b", "Grand B"};
    p.values.strikePoint = 0.2f;
    p.values.diapason = 441.0f;
    p.values.tremoloSwitch = 1;
    return p;
}

RecordBytes chunk(uint32_t tag, const RecordBytes& content) {
    RecordBytes b;
    // The size counts the content only, not the eight bytes of tag and size.
    b.u32(tag).u32(static_cast<uint32_t>(content.bytes.size())).append(content);
    return b;
}

RecordBytes presetPayload(const Metadata& m, const RecordBytes& record, uint32_t containerVersion) {
    RecordBytes meta;
    for (const std::string* text : {&m.name, &m.bank, &m.author, &m.comment, &m.extraText}) {
        appendString(meta, *text);
    }
    // The number comes before the reference name, so the order of these two lines is part of the
    // layout. Version 0x02000003, for example, has the name but not the number.
    if (containerVersion >= 0x02000004) meta.i32(82);
    if (containerVersion >= 0x02000001) appendString(meta, m.referenceName);
    RecordBytes b = chunk(0x4D746474, meta);
    b.append(chunk(0x55737250, record));
    return b;
}

std::array<uint8_t, 16> md5Of(const std::vector<unsigned char>& bytes) {
    Md5 md5;
    md5.update(bytes.data(), bytes.size());
    return md5.finish();
}

RecordBytes presetArchive(const RecordBytes& payload, const std::string& date, const std::string& stamp,
                          uint32_t version, const std::array<uint8_t, 16>* digest) {
    RecordBytes settings;
    appendString(settings, date);
    appendString(settings, stamp);
    const std::array<uint8_t, 16> own = md5Of(payload.bytes);
    // A caller can pass its own digest to get an archive whose digest does not match the payload.
    // The computed one covers the payload without its chunk header.
    const std::array<uint8_t, 16>& d = digest ? *digest : own;
    settings.bytes.insert(settings.bytes.end(), d.begin(), d.end());
    settings.append(chunk(0x616C6C64, payload));
    RecordBytes b;
    b.u32(0x4B567250).u32(version).append(chunk(0x534E4658, settings));
    return b;
}

RecordBytes v2PresetArchive(uint32_t containerVersion, uint32_t payloadVersion, const RecordBytes& record,
                            const std::string& legacyName) {
    RecordBytes b;
    b.u32(0x4B567250).u32(containerVersion);
    // Appends 25 filler bytes after the two leading words, so the payload version starts at byte
    // 33.
    b.bytes.resize(b.bytes.size() + 25, 0xAB);
    b.u32(payloadVersion);
    appendString(b, legacyName);
    appendString(b, "dropped text");
    appendString(b, "Old Label");
    b.append(record);
    return b;
}

size_t FullDiskStream::write(const void* buffer, size_t length) {
    const size_t at = static_cast<size_t>(tell());
    // Testing the position first keeps the unsigned subtraction from wrapping once it is past the
    // limit. With a limit of 10 and position 8, writing 5 bytes stores 2, sets the error and
    // returns 2; a write that ends exactly at the limit succeeds.
    const size_t room = at >= limit_ ? 0 : limit_ - at;
    const size_t n = DynamicMemUStream::write(buffer, length < room ? length : room);
    if (n < length) setError("No space left on device");
    return n;
}

}  // namespace qndl::test
