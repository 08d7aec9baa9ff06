#!/usr/bin/env python3
"""Writes the golden send sessions: a small exchange file for groups and one
for codes, and the exact packets a send session must produce for them.

Built from the line layouts and the register's byte forms alone (no engine
code), so the C++ test compares the engine against an independent result.
Run from this folder: python3 golden_packets.py
"""

STX, EOT, ENQ, CR = b"\x02", b"\x04", b"\x05", b"\x0d"

# code page 1250 -> the register's set, for the letters these files use
REGISTER = {0xAF: 0xC8, 0xF3: 0xCF, 0xB3: 0xD3}


def frame(seq, payload):
    body = bytes([ord("0") + seq]) + payload.encode("ascii")
    check = (0x100 - sum(body) % 0x100) % 0x100
    return STX + body + b"%02X" % check + CR


def packed(digits):
    return bytes.fromhex(digits)


def u(text):  # unsigned digits, leading blanks as zeros
    return packed(text.replace(" ", "0"))


def price(text):  # P, width 9: "123456.78"
    return packed(text.replace(" ", "0").replace(".", ""))


def name(text):
    return bytes(REGISTER.get(b, b) for b in text.encode("cp1250"))


def record_hex(parts):
    return b"".join(parts).hex().upper()


def session(lines_bytes, records, table, sizes):
    packets = [EOT * 3 + b"000001" + ENQ, frame(0, "/10-00/")]
    header = "/HDR1/" + table + "00" + "0005" + "00" + "0000" + "01" + "01"
    header += "".join("%02X" % s for s in sizes + [0] * (16 - len(sizes)))
    assert len(header) == 56
    packets.append(frame(1, header))
    seq = 2
    for i in range(0, len(records), 2):
        chunk = records[i:i + 2]
        end = i + 2 >= len(records)
        payload = "0000" + "%02X" % len(chunk) + ("01" if end else "00") + "".join(chunk)
        packets.append(frame(seq, payload))
        seq += 1
    return packets


def write(base, lines, packets):
    with open("golden/%s.txt" % base, "wb") as f:
        f.write(b"".join(l + b"\r\n" for l in lines))
    with open("golden/%s.packets" % base, "w") as f:
        f.write("".join(p.hex().upper() + "\n" for p in packets))


groups = [
    " 1,01, 0,00,     1.50,Piwo            ,".encode("cp1250"),
    b"   ",
    " 2,02, 8,04,    12.00,Żółw            ,".encode("cp1250"),
    " 3,40, 0,03,     0.00,Kaucja zwrot    ,".encode("cp1250"),
]
group_records = [
    record_hex([u("01"), bytes.fromhex("01"), u(" 0"), bytes.fromhex("00"), price("     1.50"),
                name("Piwo            ")]),
    record_hex([u("02"), bytes.fromhex("02"), u(" 8"), bytes.fromhex("04"), price("    12.00"),
                name("Żółw            ")]),
    record_hex([u("03"), bytes.fromhex("40"), u(" 0"), bytes.fromhex("03"), price("     0.00"),
                name("Kaucja zwrot    ")]),
]
write("send_groups", groups, session(groups, group_records, "01", [1, 3, 0, 4, 16]))

codes = [
    "   1, 1,00,     2.99,Chleb           ,".encode("cp1250"),
    "3500,30,01,999999.99,Masło extra     ,".encode("cp1250"),
]
code_records = [
    record_hex([u("0001"), u("01"), bytes.fromhex("00"), price("     2.99"), name("Chleb           ")]),
    record_hex([u("3500"), u("30"), bytes.fromhex("01"), price("999999.99"), name("Masło extra     ")]),
]
write("send_codes", codes, session(codes, code_records, "11", [2, 2, 0, 4, 16]))
