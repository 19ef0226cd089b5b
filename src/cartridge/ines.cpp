/*
 * Turns an iNES file into an InesImage: header fields first, then PRG ROM, then CHR ROM or RAM.
 * The PRG is hashed before the database lookup, and the lookup can change the mapper and the
 * sizes, so the offsets and allocations after it use the corrected values. On failure the image
 * may be left partly filled.
 */
#include "cartridge/ines.h"

#include <algorithm>

#include "cartridge/gamedb.h"
#include "util/bytes.h"

namespace {

constexpr size_t TRAINER_SIZE = 512;

struct InesHeader {
    std::array<char, 4> magic;
    uint8_t prg_16k_count;
    uint8_t chr_8k_count;  // 0 for CHR RAM
    uint8_t flags;         // under the low half of the mapper number
    uint8_t mapper_high;
    std::array<uint8_t, 8> unused;
};

enum InesFlag : uint8_t { VERTICAL = 1, BATTERY = 2, TRAINER = 4, FOUR_SCREEN = 8 };

// A short read sets the end-of-file state but not the error flag, so a truncated image still
// loads.
[[nodiscard]] int read_rom(FILE* file, size_t offset, size_t size, Buffer<uint8_t>& rom) {
    if (allocate_or_complain(rom, size)) return 1;
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0) std::fread(rom.data(), 1, size, file);
    if (!std::ferror(file)) return 0;
    std::fputs(CART_UNREADABLE, stderr);
    return 1;
}

// Only database variants 0 and 1 override the header. With any other, the four-screen bit outranks
// the vertical bit.
Mirroring initial_mirroring(const InesHeader& header, BoardVariant variant) {
    if (variant == VARIANT_MIRROR_HORIZONTAL) return MIRROR_HORIZONTAL;
    if (variant == VARIANT_MIRROR_VERTICAL) return MIRROR_VERTICAL;
    if (header.flags & FOUR_SCREEN) return MIRROR_FOUR_SCREEN;
    return header.flags & VERTICAL ? MIRROR_VERTICAL : MIRROR_HORIZONTAL;
}

}  // namespace

int ines_read(FILE* file, InesImage& image) {
    InesHeader header{};
    std::fread(&header, 1, sizeof header, file);
    if (header.magic != std::array{'N', 'E', 'S', '\x1A'} || header.prg_16k_count == 0) {
        std::fputs("Formato non riconosciuto.\n", stderr);
        return 1;
    }

    CartridgeInfo& info = image.info;
    // Flags of 0x41 with a mapper_high of 0x10 give 0x10 | 0x04, mapper 20.
    info.mapper = (header.mapper_high & 0xF0) | (header.flags >> 4);
    info.prg_16k_count = header.prg_16k_count;
    info.chr_8k_count = header.chr_8k_count;
    info.has_trainer = header.flags & TRAINER;
    info.prg_ram_pages = info.battery_pages = header.flags & BATTERY ? 1 : 0;

    const size_t prg_offset = sizeof header + (info.has_trainer ? TRAINER_SIZE : 0);
    const auto read_prg = [&] { return read_rom(file, prg_offset, info.prg_16k_count * 16 * KB, image.prg); };
    if (read_prg()) return 1;
    sha1_buffer_hex(image.prg.span(), info.prg_sha1, info.prg_sha1_hex);
    const bool known = gamedb_identify_cartridge(info);
    // Reads again only when the row changed the PRG size. The digest stays that of the
    // header-sized read.
    if (info.prg_16k_count != header.prg_16k_count && read_prg()) return 1;

    image.mirroring = initial_mirroring(header, info.variant);
    image.chr_is_ram = info.chr_8k_count == 0 || (known && info.mapper == 96);
    // A count of 0 marks CHR RAM, so this must follow the test above. Such a cartridge gets 8 KB.
    info.chr_8k_count = std::max<uint16_t>(info.chr_8k_count, 1);
    const size_t chr_size = info.chr_8k_count * 8 * KB;
    if (image.chr_is_ram) return allocate_or_complain(image.chr, chr_size);
    if (read_rom(file, prg_offset + image.prg.size(), chr_size, image.chr)) return 1;
    sha1_buffer_hex(image.chr.span(), info.chr_sha1, info.chr_sha1_hex);
    return 0;
}

int ines_make_dummy(InesImage& image) {
    image.info.prg_16k_count = image.info.chr_8k_count = 1;
    if (allocate_or_complain(image.prg, 16 * KB) || allocate_or_complain(image.chr, 8 * KB)) return 1;
    // The vectors are 0xEA bytes too, so a reset starts at $EAEA.
    std::fill_n(image.prg.data(), image.prg.size(), 0xEA);
    std::fill_n(image.chr.data(), image.chr.size(), 0x0D);
    return 0;
}
