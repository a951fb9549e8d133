#!/usr/bin/env python3
"""Writes the seed inputs of message_fuzz into fuzz/corpus/message.

An input is a sequence of [target][length][message]: an even target goes to the host's
server as if the joined client sent it, an odd one to the client as if the server sent it.
The seeds are well-formed messages of every kind for the objects of the fuzz harness (the
placed door is network id 1, the host's player 2, the client's player 3), so the fuzzer
starts from inputs that reach deep into the decoders. Files named regression_* are inputs the
fuzzer once found faults with; they stay in the folder and this script leaves them alone.
"""
import os
import struct

KIND = dict(Hello=1, Welcome=2, Ready=3, NotReady=4, AddPlayer=5, SceneChange=6, Spawn=7, Destroy=8,
            State=9, Command=10, Rpc=11, TargetRpc=12, ServerTransform=13, ClientTransform=14, Snapshot=15,
            SnapshotAck=16, States=17, CompactSpawns=18)
PROTOCOL = 4
ASSET = b"0123456789abcdef0123456789abcdef"
SHOT_ASSET = "5407000000000000000000000000beef"
PLAYER = 3


def packed(value):
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        out.append(byte | (0x80 if value else 0))
        if not value:
            return bytes(out)


def signed(value):
    return packed(((value << 1) ^ (value >> 31)) & 0xFFFFFFFF)


def f32(*values):
    return b"".join(struct.pack("<f", v) for v in values)


def u16(*values):
    return b"".join(struct.pack("<H", v) for v in values)


def text(value):
    data = value.encode()
    return packed(len(data)) + data


def message(kind, *parts):
    return bytes([KIND[kind]]) + b"".join(parts)


def to_server(msg):
    return bytes([0, len(msg)]) + msg


def to_client(msg):
    return bytes([1, len(msg)]) + msg


def call(kind, net_id, component, method, *args):
    return message(kind, packed(net_id), bytes([component]), packed(method), *args)


def transform(kind, net_id, time):
    return message(kind, packed(net_id), bytes([1, 0, 0]), struct.pack("<d", time), f32(1, 0, 2), f32(0, 0, 0, 1))


# A snapshot entry: the id's difference to the entry before with the flags below it (1 position,
# 2 heading, 4 an extension byte follows: 1 component, 2 teleports, 4 height, 8 exact position,
# 16 full rotation, 32 resumed, 64 far: sent at the far rate). The players' NetworkTransform is their second networked behaviour.
def snapshot(sequence, time, *entries):
    return message("Snapshot", packed(sequence), struct.pack("<d", time), packed(len(entries)), *entries)


def moved(id_delta, x, z, heading):
    return packed((id_delta << 3) | 1 | 2 | 4) + bytes([1, 1]) + u16(x, z, heading)


# A compact batch: the templates new to the table, then the spawns (their count; the corner of
# their box on the grid, x and z as 16 bits, and the bits of an offset from it; runs of
# consecutive ids of one template: the id's difference to the run before shifted over the table
# index, which is 7 and a packed rest beyond 6, then the run's length less one; then each
# spawn's offsets and 16-bit heading as bits, low bits first) and the removals (runs of
# consecutive ids: the difference with a run flag below it, then the run's length less two when
# flagged), ids ascending.
def compact(templates, spawns, removals):
    body = packed(len(templates)) + b"".join(text(t) for t in templates) + packed(len(spawns))
    if spawns:
        x0, z0 = min(s[2] for s in spawns), min(s[3] for s in spawns)
        bits = max(max(s[2] - x0, s[3] - z0) for s in spawns).bit_length()
        runs = []
        for net_id, index, *_ in spawns:
            if runs and runs[-1][1] == index and runs[-1][0] + runs[-1][2] == net_id:
                runs[-1][2] += 1
            else:
                runs.append([net_id, index, 1])
        body += u16(x0, z0) + bytes([bits]) + packed(len(runs))
        previous = 0
        for net_id, index, length in runs:
            body += packed(((net_id - previous) << 3) | min(index, 7))
            if index >= 7:
                body += packed(index - 7)
            body += packed(length - 1)
            previous = net_id + length - 1
        value, width = 0, 0
        for _, _, x, z, heading in spawns:
            for v, b in ((x - x0, bits), (z - z0, bits), (heading, 16)):
                value |= v << width
                width += b
        body += value.to_bytes((width + 7) // 8, "little")
    body += packed(len(removals))
    previous, i = 0, 0
    while i < len(removals):
        run = 1
        while i + run < len(removals) and removals[i + run] == removals[i] + run:
            run += 1
        body += packed(((removals[i] - previous) << 1) | (run > 1)) + (packed(run - 2) if run > 1 else b"")
        previous = removals[i + run - 1]
        i += run
    return message("CompactSpawns", body)


def blob(data):
    return packed(len(data)) + data


# A States batch's entries: a State body with its length shifted over a clear low bit, or a
# repeat of the members of an earlier written entry: the id's difference to the entry before
# shifted over a set low bit, then which written entry (counting those with more than two bytes
# of members).
def written(body):
    return packed(len(body) << 1) + body


def repeat(id_delta, of):
    return packed((id_delta << 1) | 1) + packed(of)


# The player's replicated members in order: health, level, name, mood, aim, target, tags.
FULL_PLAYER = (packed(0x7F) + f32(100) + signed(0) + text("") + signed(0) + f32(0, 0, 0) + packed(0) +
               packed(0) + packed(0))
# The animator's speed and current state.
FULL_ANIMATOR = packed(0x03) + f32(1) + signed(0)
SPAWN = message("Spawn", packed(9), b"\x00\x00", text(ASSET.decode()), packed(0), f32(1, 0, 2), f32(0, 0, 0, 1),
                f32(1, 1, 1), packed(7), FULL_PLAYER, packed(0), FULL_ANIMATOR)

SEEDS = {
    "command_fire": to_server(call("Command", PLAYER, 0, 0, f32(5), f32(1, 2, 3))),
    "command_name": to_server(call("Command", PLAYER, 0, 1, text("bob"))),
    "client_transform": to_server(transform("ClientTransform", PLAYER, 1.5)),
    "ready_add_player": to_server(message("Ready", packed(1), text("Online"))) + to_server(message("AddPlayer")),
    "hello_again": to_server(message("Hello", packed(PROTOCOL))),
    "state": to_client(message("State", packed(PLAYER), packed(1), packed(0x03), f32(50), signed(4))),
    "state_list": to_client(message("State", packed(PLAYER), packed(1), packed(0x40), packed(2),
                                    b"\x00" + text("a"), b"\x02" + packed(0))),
    "spawn": to_client(SPAWN),
    "spawn_then_destroy": to_client(SPAWN) + to_client(message("Destroy", packed(9))),
    "rpc": to_client(call("Rpc", 2, 0, 2, signed(7), f32(0, 0, 0, 1))),
    "target_rpc": to_client(call("TargetRpc", PLAYER, 0, 3, text("hi"))),
    "scene_change": to_client(message("SceneChange", text("Room"), b"\x01")),
    "not_ready_ready": to_client(message("NotReady")) + to_server(message("Ready", packed(1), text("Online"))),
    "server_transform": to_client(transform("ServerTransform", 2, 2.0)),
    "door_state": to_client(message("State", packed(1), packed(1), packed(1), b"\x01")),
    "states": to_client(message("States", packed(2), written(packed(1) + packed(1) + packed(1) + b"\x01"),
                                written(packed(PLAYER) + packed(1) + packed(0x03) + f32(50) + signed(4)))),
    "states_repeated": to_client(message("States", packed(3), written(packed(1) + packed(1) + packed(1) + b"\x01"),
                                         written(packed(2) + packed(1) + packed(0x03) + f32(50) + signed(4)),
                                         repeat(1, 1))),
    "states_repeat_of_nothing": to_client(message("States", packed(2), written(packed(1) + packed(1) + b"\x01"),
                                                  repeat(1, 0))),
    "snapshot": to_client(snapshot(1, 3.0, moved(2, 32800, 32900, 16384), moved(1, 32700, 32760, 0))),
    "snapshot_far": to_client(snapshot(3, 4.0, packed((3 << 3) | 1 | 4) + bytes([1 | 64, 1]) + u16(32800, 32900))),
    "snapshot_exact_then_ack": to_client(snapshot(2, 3.5, packed((2 << 3) | 1 | 2 | 4) + bytes([1 | 8 | 16, 1]) +
                                                  f32(300, 1, -2) + f32(0, 0.6, 0, 0.8))) +
                               to_server(message("SnapshotAck", packed(1))),
    # The player's NetworkAnimator is its third networked behaviour: CmdSetTrigger is method 0,
    # RpcSetTrigger method 2; its members are the speed and the state of a first sight.
    "animator_command": to_server(call("Command", PLAYER, 2, 0, signed(-1))),
    "animator_rpc": to_client(call("Rpc", 2, 2, 2, signed(12345))),
    "compact_spawns_then_removal": to_client(compact([SHOT_ASSET], [(5000, 0, 32768, 32768, 0),
                                                                    (5001, 0, 33000, 32000, 16384)], [])) +
                                   to_client(compact([], [(5002, 0, 32768, 32768, 49152)], [5000, 5001])) +
                                   to_client(compact([], [(5003, 0, 1, 2, 3)], [5002])),
    "compact_bad_index": to_client(compact([SHOT_ASSET], [(5000, 9, 1, 2, 3)], [])),
    "animator_speed": to_client(message("State", packed(PLAYER), packed(4), packed(1), f32(0.5))),
}

if __name__ == "__main__":
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "message")
    os.makedirs(folder, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)
