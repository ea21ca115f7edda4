#!/usr/bin/env python3
"""Writes the seed inputs of the sound-loading fuzz target into fuzz/corpus.

Each name carries its verdict: ok-*.wav loads, bad-<reason>-*.wav is refused
with that reason (spaces as dashes).  Small on purpose: the fuzzer grows its
own corpus from these in its build folder."""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def chunk(cid, body, pad=True, length=None):
    n = len(body) if length is None else length
    b = cid + struct.pack('<I', n) + body
    if pad and len(body) % 2:
        b += b'\0'
    return b


def fmt(tag=1, ch=1, rate=11025, bits=8, extra=b'', length=None):
    block = ch * bits // 8
    body = struct.pack('<HHIIHH', tag, ch, rate, rate * block, block, bits) + extra
    return chunk(b'fmt ', body, length=length)


def riff(body, size=None, magic=b'RIFF', form=b'WAVE'):
    return magic + struct.pack('<I', 4 + len(body) if size is None else size) + form + body


def tone(frames, ch, bits):
    out = b''
    for i in range(frames):
        v = math.sin(i * 2 * math.pi / 25)
        for c in range(ch):
            if bits == 8:
                out += bytes([int(128 + 100 * v * (1 - c / 2))])
            else:
                out += struct.pack('<h', int(20000 * v * (1 - c / 2)))
    return out


t8 = tone(200, 1, 8)
t8s = tone(100, 2, 8)
t16 = tone(100, 1, 16)
t16s = tone(50, 2, 16)
good = fmt() + chunk(b'data', t8)
info = chunk(b'LIST', b'INFOISFT' + struct.pack('<I', 6) + b'vorago')

SEEDS = {
    'ok-8bit-mono': riff(good),
    'ok-8bit-stereo': riff(fmt(ch=2) + chunk(b'data', t8s)),
    'ok-16bit-mono': riff(fmt(bits=16, rate=22050) + chunk(b'data', t16)),
    'ok-16bit-stereo': riff(fmt(ch=2, bits=16, rate=44100) + chunk(b'data', t16s)),
    'ok-list-before-data': riff(fmt() + info + chunk(b'data', t8)),
    'ok-list-after-data': riff(good + info),
    'ok-fact-before-fmt': riff(chunk(b'fact', struct.pack('<I', 200)) + good),
    'ok-fmt-with-extension': riff(fmt(extra=b'\0\0') + chunk(b'data', t8)),
    'ok-odd-chunk-unpadded': riff(fmt() + chunk(b'note', b'abc', pad=False) + chunk(b'data', t8)),
    'ok-odd-data-padded': riff(fmt() + chunk(b'data', t8[:199]) + info),
    'ok-riff-size-wrong': riff(good, size=7),
    'ok-trailing-bytes': riff(good) + b'trailing junk',
    'ok-tail-cut-short': riff(good + b'LIST' + struct.pack('<I', 4000) + b'INFO'),
    'ok-16bit-mono-odd-data': riff(fmt(bits=16) + chunk(b'data', t16[:199], pad=False)),
    'ok-huge-length-after-data': riff(good + b'JUNK' + struct.pack('<I', 0xfffffff0) + info),
    'ok-rate-1': riff(fmt(rate=1) + chunk(b'data', t8[:20])),
    'ok-rate-262143': riff(fmt(rate=262143) + chunk(b'data', t8[:20])),
    'bad-not-a-riff-wave-file-empty': b'',
    'bad-not-a-riff-wave-file-rifx': riff(good, magic=b'RIFX'),
    'bad-not-a-riff-wave-file-avi': riff(good, form=b'AVI '),
    'bad-not-pcm-float': riff(fmt(tag=3, bits=32) + chunk(b'data', t16)),
    'bad-not-pcm-extensible': riff(fmt(tag=0xfffe, bits=16, extra=b'\x16\0' + b'\0' * 22)
                                   + chunk(b'data', t16)),
    'bad-not-1-or-2-channels': riff(fmt(ch=6) + chunk(b'data', t8[:198])),
    'bad-not-8-or-16-bits': riff(fmt(bits=24) + chunk(b'data', t8[:198])),
    'bad-sample-rate-of-0': riff(fmt(rate=0) + chunk(b'data', t8)),
    'bad-sample-rate-too-high': riff(fmt(rate=262144) + chunk(b'data', t8)),
    'bad-sample-rate-too-high-negative-int': riff(fmt(rate=0x80000000) + chunk(b'data', t8)),
    'bad-no-sample-frames': riff(fmt() + chunk(b'data', b'')),
    'bad-no-fmt-chunk-before-data': riff(chunk(b'data', t8) + fmt(bits=16)),
    'bad-no-data-chunk': riff(fmt() + info),
    'bad-more-than-one-data-chunk': riff(good + chunk(b'data', t8[:10])),
    'bad-more-than-one-data-chunk-cut-short': riff(good) + b'data',
    'bad-more-than-one-fmt-chunk': riff(fmt() + fmt(bits=16) + chunk(b'data', t16)),
    'bad-fmt-chunk-shorter-than-16-bytes': riff(chunk(b'fmt ', struct.pack('<HHIIH', 1, 1, 8000, 8000, 1))
                                                + chunk(b'data', t8)),
    'bad-chunk-runs-past-the-end-of-the-file-data': riff(fmt() + chunk(b'data', t8, length=400)),
    'bad-chunk-runs-past-the-end-of-the-file-padded-list': riff(fmt() + chunk(b'LIST', b'INFOabc')
                                                                + chunk(b'data', t8)),
    'bad-chunk-runs-past-the-end-of-the-file-huge-list': riff(fmt() + b'LIST' + struct.pack('<I', 0xfffffff0)
                                                              + chunk(b'data', t8)),
    'bad-data-ends-inside-a-frame-8bit': riff(fmt(ch=2) + chunk(b'data', t8s[:199])),
    'bad-data-ends-inside-a-frame-16bit': riff(fmt(ch=2, bits=16) + chunk(b'data', t16s[:199])),
}

if __name__ == '__main__':
    out = os.path.join(HERE, 'corpus')
    os.makedirs(out, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(out, name + '.wav'), 'wb') as f:
            f.write(data)
