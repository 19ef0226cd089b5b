/*
 * Plays the chips' side of the serial protocol as a state machine. Each step compares the new line
 * levels with the previous ones and treats the change as a start, a stop, or a rising or falling
 * clock. Rising clocks move single bits; falling clocks act on finished bytes and change the
 * state. `next_state` is chosen before an acknowledgement ends and entered when it does.
 */
#include "boards/bandai_eeprom.h"

namespace {

constexpr uint8_t CONTROL_SELECT = 0xA0;  // the bits of a control byte that call the 256-byte chip

bool is_small(const BandaiEeprom& e) { return e.size == 128; }

// The place in its byte of the bit that is next on the line; counts that bit.
uint8_t next_bit(BandaiEeprom& e) {
    // Callers see to it that the count is below 8. For the fourth bit it is 3, so the mask is 0x08
    // on the small chip and 0x10 on the large one.
    const unsigned count = e.bit_count++;
    return is_small(e) ? 1 << count : 0x80 >> count;
}

void receive_bit(BandaiEeprom& e, uint8_t& byte, bool high) {
    if (e.bit_count == 8) return;
    const uint8_t mask = next_bit(e);
    byte = high ? byte | mask : byte & ~mask;
}

void send_bit(BandaiEeprom& e) {
    if (e.bit_count < 8) e.output = (e.shift & next_bit(e)) ? EEPROM_OUTPUT : 0;
}

void prepare_read(BandaiEeprom& e) {
    e.next_state = EEPROM_READ;
    e.shift = e.data[e.address];
}

// The mask needs a size that is a power of two: 127 wraps to 0 on the small chip, 255 on the large
// one.
void advance_address(BandaiEeprom& e) { e.address = (e.address + 1) & (e.size - 1); }

// Lets go of the data line and begins a new byte.
void enter(BandaiEeprom& e, EepromState state) {
    e.state = state;
    e.bit_count = 0;
    e.output = EEPROM_OUTPUT;
}

// Obeyed in any state, dropping a byte in progress. The large chip keeps its address, so a game
// can send one, start again and read from there.
void start(BandaiEeprom& e) {
    enter(e, is_small(e) ? EEPROM_ADDRESS : EEPROM_CONTROL);
    if (is_small(e)) e.address = 0;
}

void stop(BandaiEeprom& e) {
    e.state = EEPROM_IDLE;
    e.output = EEPROM_OUTPUT;
}

void receive_address_bit(BandaiEeprom& e, bool high) {
    if (!is_small(e) || e.bit_count != 7) return receive_bit(e, e.address, high);
    // The eighth bit chooses read or write and stays out of `address`, which thus remains below
    // 128.
    e.bit_count = 8;
    e.next_state = EEPROM_WRITE;
    if (high) prepare_read(e);
}

// Bits move on the rising clock.
void clock_rises(BandaiEeprom& e, bool high) {
    switch (e.state) {
        case EEPROM_CONTROL:
        case EEPROM_WRITE: receive_bit(e, e.shift, high); break;
        case EEPROM_ADDRESS: receive_address_bit(e, high); break;
        case EEPROM_READ: send_bit(e); break;
        case EEPROM_ACK: e.output = 0; break;
        case EEPROM_NOT_SELECTED: e.output = EEPROM_OUTPUT; break;
        case EEPROM_READ_ACK:
            // A low line is the game's acknowledgement. The address has already moved on, so the
            // large chip fetches the following byte; the small one waits for a start or stop.
            if (high) break;
            e.next_state = EEPROM_IDLE;
            if (!is_small(e)) prepare_read(e);
            break;
        case EEPROM_IDLE: break;
    }
}

void take_control_byte(BandaiEeprom& e) {
    // Only bits 7 and 5 are compared, and bit 0 is the read flag: 0xA0 leads to an address, 0xA1
    // straight to data.
    if ((e.shift & CONTROL_SELECT) != CONTROL_SELECT) {
        e.state = EEPROM_NOT_SELECTED;
        e.next_state = EEPROM_IDLE;
        e.output = EEPROM_OUTPUT;
        return;
    }
    enter(e, EEPROM_ACK);
    e.rw = e.shift & 1;
    e.next_state = EEPROM_ADDRESS;
    if (e.rw) prepare_read(e);
}

void take_address(BandaiEeprom& e) {
    e.state = EEPROM_ACK;
    e.output = EEPROM_OUTPUT;
    if (is_small(e)) return;
    e.bit_count = 0;
    e.next_state = e.rw ? EEPROM_IDLE : EEPROM_WRITE;
}

void take_data_byte(BandaiEeprom& e) {
    e.data[e.address] = e.shift;
    advance_address(e);
    e.state = EEPROM_ACK;
    e.next_state = is_small(e) ? EEPROM_IDLE : EEPROM_WRITE;
    if (!is_small(e)) e.bit_count = 0;
}

// The chip acts on a whole byte, or ends an acknowledgement, on the falling clock.
void clock_falls(BandaiEeprom& e) {
    const bool byte_done = e.bit_count == 8;
    switch (e.state) {
        case EEPROM_CONTROL:
            if (byte_done) take_control_byte(e);
            break;
        case EEPROM_ADDRESS:
            if (byte_done) take_address(e);
            break;
        case EEPROM_WRITE:
            if (byte_done) take_data_byte(e);
            break;
        case EEPROM_READ:
            if (!byte_done) break;
            e.state = EEPROM_READ_ACK;
            advance_address(e);
            break;
        case EEPROM_ACK: enter(e, e.next_state); break;
        case EEPROM_READ_ACK:
            if (!is_small(e)) enter(e, e.next_state);
            break;
        case EEPROM_NOT_SELECTED: enter(e, EEPROM_IDLE); break;
        case EEPROM_IDLE: break;
    }
}

// `address` indexes the cells and `bit_count` sets a shift, so a state with either out of range
// must be refused.
bool is_reachable(const BandaiEeprom& e) {
    const bool uses_control_byte = e.state == EEPROM_CONTROL || e.state == EEPROM_NOT_SELECTED || e.rw != 0;
    return e.state <= EEPROM_READ_ACK && e.next_state <= EEPROM_WRITE && e.next_state != EEPROM_CONTROL
           && !(is_small(e) && uses_control_byte) && e.bit_count <= 8 && e.address < e.size && e.rw <= 1
           && only_bits(e.last_scl, EEPROM_SCL) && only_bits(e.last_sda, EEPROM_SDA)
           && only_bits(e.output, EEPROM_OUTPUT);
}

}  // namespace

// Start and stop are tested first, against the old clock level: if the clock falls as the data
// line changes, the falling clock is not acted on.
void bandai_eeprom_step(uint8_t scl, uint8_t sda, BandaiEeprom& e) {
    if (e.size == 0) return;
    // Data only changes while the clock is low, except to mark the start and the end of a transfer.
    if (e.last_scl && sda < e.last_sda) {
        start(e);
    } else if (e.last_scl && sda > e.last_sda) {
        stop(e);
    } else if (scl > e.last_scl) {
        clock_rises(e, sda != 0);
    } else if (scl < e.last_scl) {
        clock_falls(e);
    }
    e.last_scl = scl;
    e.last_sda = sda;
}

int bandai_eeprom_save_state(StateIoMode mode, FILE* file, BandaiEeprom& e) {
    if (e.size == 0) return 0;
    // A copy goes through the file, so the sizes can be compared without changing the board's
    // chip.
    uint16_t size = e.size;
    return state_io(mode, file, e.data, size, e.state, e.next_state, e.bit_count, e.address, e.shift,
                    e.last_scl, e.last_sda, e.rw, e.output)
           || state_require(size == e.size && is_reachable(e));
}
