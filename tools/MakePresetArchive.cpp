// Packs the factory presets into the ZIP archive stored in the module.
//
// Usage: MakePresetArchive <entry list> <source folder> <output zip>
//
// The entry list names the archive's entries in order, one per line ("#" starts a comment):
//   dir <path>/      a folder entry
//   empty <path>     an empty file entry
//   file <path>      a file entry whose data is <source folder>/<path without its first folder>
// Entries are written in exactly this order with a fixed time stamp, so the archive is the same
// on every build. File data is raw-deflated; folders and empty files are stored.

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    // One line of the entry list: the path as it will appear in the archive, and the bytes read
    // from the source folder (left empty for the dir and empty kinds).
    struct Entry
    {
        std::string path;
        std::string data;
        bool isFolder = false;
    };

    // What the central directory must repeat about an entry once its local header and data are in
    // the archive.
    struct Written
    {
        std::string path;
        uint32_t crc = 0;
        uint32_t compressedSize = 0;
        uint32_t size = 0;
        uint16_t method = 0;
        // Byte position of the entry's local header from the start of the archive, held in 32 bits
        // as the header field is.
        uint32_t offset = 0;
        bool isFolder = false;
    };

    // 2020-01-01 00:00:00 in MS-DOS format.
    constexpr uint16_t dosTime = 0;
    // Year since 1980 in bits 9 to 15, month in bits 5 to 8, day in bits 0 to 4: (40 << 9) | (1 <<
    // 5) | 1 = 20480 + 32 + 1 = 20513. A time of 0 is midnight.
    constexpr uint16_t dosDate = ((2020 - 1980) << 9) | (1 << 5) | 1;

    // ZIP fields are little-endian, so the low byte comes first: 0x1234 is written as 34 12. Only
    // the low 16 bits of v are kept.
    void put16 (std::string& out, uint32_t v)
    {
        out.push_back (static_cast<char> (v & 0xff));
        out.push_back (static_cast<char> ((v >> 8) & 0xff));
    }

    // Two 16-bit halves, low half first, so 0x04034b50 becomes the bytes 50 4B 03 04.
    void put32 (std::string& out, uint32_t v)
    {
        put16 (out, v & 0xffff);
        put16 (out, v >> 16);
    }

    bool deflateRaw (const std::string& input, std::string& output)
    {
        z_stream stream {};
        // Negative window bits ask zlib for a raw deflate stream, with no zlib header or checksum,
        // which is the form ZIP method 8 stores.
        if (deflateInit2 (&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return false;

        // deflateBound is the worst-case size for this input, so one deflate call with Z_FINISH
        // has room to finish, and the output is cut back to total_out afterwards.
        output.resize (deflateBound (&stream, static_cast<uLong> (input.size())));
        stream.next_in = reinterpret_cast<Bytef*> (const_cast<char*> (input.data()));
        stream.avail_in = static_cast<uInt> (input.size());
        stream.next_out = reinterpret_cast<Bytef*> (&output[0]);
        stream.avail_out = static_cast<uInt> (output.size());

        const int result = deflate (&stream, Z_FINISH);
        output.resize (stream.total_out);
        deflateEnd (&stream);
        // Any other result means the stream was not completed, and the caller stops with an error.
        return result == Z_STREAM_END;
    }

    bool readFile (const std::string& path, std::string& data)
    {
        std::ifstream in (path, std::ios::binary);
        if (! in)
            return false;

        // Stream-buffer iterators copy the bytes unformatted, so whitespace and binary data arrive
        // unchanged.
        data.assign (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
        return true;
    }

    bool readEntries (const std::string& listPath, const std::string& sourceFolder, std::vector<Entry>& entries)
    {
        std::ifstream list (listPath);
        if (! list)
        {
            std::cerr << "cannot read " << listPath << "\n";
            return false;
        }

        std::string line;
        while (std::getline (list, line))
        {
            // A trailing CR is dropped so a list saved with CR LF line endings gives the same
            // paths.
            if (! line.empty() && line.back() == '\r')
                line.pop_back();

            if (line.empty() || line[0] == '#')
                continue;

            // The kind is the text before the first space; everything after it, later spaces
            // included, is the path.
            const auto space = line.find (' ');
            if (space == std::string::npos)
            {
                std::cerr << "bad entry line: " << line << "\n";
                return false;
            }

            const std::string kind = line.substr (0, space);
            Entry entry;
            entry.path = line.substr (space + 1);

            if (kind == "dir")
            {
                entry.isFolder = true;
            }
            else if (kind == "file")
            {
                const auto slash = entry.path.find ('/');
                // The path's first folder is dropped: "Factory/Warm.preset" is read from <source
                // folder>/Warm.preset. With no slash, npos + 1 wraps to 0 and the whole path is
                // used.
                const std::string source = sourceFolder + "/" + entry.path.substr (slash + 1);
                if (! readFile (source, entry.data))
                {
                    std::cerr << "cannot read " << source << "\n";
                    return false;
                }
            }
            else if (kind != "empty")
            {
                std::cerr << "unknown entry kind: " << kind << "\n";
                return false;
            }

            entries.push_back (std::move (entry));
        }

        return true;
    }
}

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: MakePresetArchive <entry list> <source folder> <output zip>\n";
        return 1;
    }

    std::vector<Entry> entries;
    if (! readEntries (argv[1], argv[2], entries))
        return 1;

    std::string zip;
    std::vector<Written> written;

    for (const auto& entry : entries)
    {
        Written w;
        w.path = entry.path;
        w.isFolder = entry.isFolder;
        w.offset = static_cast<uint32_t> (zip.size());
        w.size = static_cast<uint32_t> (entry.data.size());
        // The CRC covers the uncompressed bytes; for empty data it stays 0.
        w.crc = static_cast<uint32_t> (crc32 (0, reinterpret_cast<const Bytef*> (entry.data.data()), static_cast<uInt> (entry.data.size())));

        std::string stored = entry.data;
        // Folders and empty files keep method 0 (stored, nothing to compress); everything else is
        // written with method 8, deflate.
        if (! entry.data.empty())
        {
            if (! deflateRaw (entry.data, stored))
            {
                std::cerr << "compression failed for " << entry.path << "\n";
                return 1;
            }

            w.method = 8;
        }

        w.compressedSize = static_cast<uint32_t> (stored.size());

        // Local header: signature, version 2.0 needed, no flags, method, time, date, CRC and both
        // sizes known in advance (so no data descriptor follows), name length and no extra field,
        // then the name and the data.
        put32 (zip, 0x04034b50);
        put16 (zip, 20);
        put16 (zip, 0);
        put16 (zip, w.method);
        put16 (zip, dosTime);
        put16 (zip, dosDate);
        put32 (zip, w.crc);
        put32 (zip, w.compressedSize);
        put32 (zip, w.size);
        put16 (zip, static_cast<uint32_t> (w.path.size()));
        put16 (zip, 0);
        zip += w.path;
        zip += stored;

        written.push_back (w);
    }

    const auto directoryOffset = static_cast<uint32_t> (zip.size());

    for (const auto& w : written)
    {
        // Central header: the local fields again, plus version made by, comment length, disk
        // number, internal attributes, external attributes and the local header's offset.
        put32 (zip, 0x02014b50);
        put16 (zip, 20);
        put16 (zip, 20);
        put16 (zip, 0);
        put16 (zip, w.method);
        put16 (zip, dosTime);
        put16 (zip, dosDate);
        put32 (zip, w.crc);
        put32 (zip, w.compressedSize);
        put32 (zip, w.size);
        put16 (zip, static_cast<uint32_t> (w.path.size()));
        put16 (zip, 0);
        put16 (zip, 0);
        put16 (zip, 0);
        put16 (zip, 0);
        // 0x10 is the MS-DOS directory attribute, which marks folder entries.
        put32 (zip, w.isFolder ? 0x10u : 0u);
        put32 (zip, w.offset);
        zip += w.path;
    }

    const auto directorySize = static_cast<uint32_t> (zip.size()) - directoryOffset;

    // End of central directory: this disk and the directory's disk both 0, the entry count on this
    // disk and in total, the directory's size and offset, and no comment.
    put32 (zip, 0x06054b50);
    put16 (zip, 0);
    put16 (zip, 0);
    put16 (zip, static_cast<uint32_t> (written.size()));
    put16 (zip, static_cast<uint32_t> (written.size()));
    put32 (zip, directorySize);
    put32 (zip, directoryOffset);
    put16 (zip, 0);

    // Truncating makes sure a shorter archive fully replaces an older one; the stream state is
    // checked after the write, so a failed open is reported there too.
    std::ofstream out (argv[3], std::ios::binary | std::ios::trunc);
    out.write (zip.data(), static_cast<std::streamsize> (zip.size()));
    if (! out)
    {
        std::cerr << "cannot write " << argv[3] << "\n";
        return 1;
    }

    return 0;
}
