"""Measures what the program played: levels and pitch content of the newest seconds of the
growing capture WAV, and of decoded files for comparison. Plain Python (array, math)."""
import array
import math
import os
import struct
import subprocess


def wav_layout(path):
    """(data offset, channels, rate, bits) of a PCM WAV; the data chunk of a capture that is
    still growing holds everything after its header, whatever size the header says."""
    with open(path, "rb") as f:
        head = f.read(4096)
    if head[:4] != b"RIFF" or head[8:12] != b"WAVE":
        raise ValueError("%s is not a WAV file" % path)
    pos, fmt = 12, None
    while pos + 8 <= len(head):
        tag, size = head[pos:pos + 4], struct.unpack_from("<I", head, pos + 4)[0]
        if tag == b"fmt ":
            _, channels, rate, _, _, bits = struct.unpack_from("<HHIIHH", head, pos + 8)
            fmt = (channels, rate, bits)
        elif tag == b"data":
            if fmt is None:
                raise ValueError("%s has no format chunk before its data" % path)
            return (pos + 8,) + fmt
        pos += 8 + size + (size & 1)
    raise ValueError("%s has no data chunk" % path)


def captured_seconds(path):
    if not os.path.exists(path) or os.path.getsize(path) < 44:
        return 0.0
    offset, channels, rate, bits = wav_layout(path)
    return (os.path.getsize(path) - offset) / (channels * rate * bits // 8)


def tail(path, seconds):
    """The newest `seconds` of a 16-bit WAV as interleaved samples."""
    offset, channels, rate, bits = wav_layout(path)
    if bits != 16:
        raise ValueError("%s: only 16-bit captures are read" % path)
    frame = channels * 2
    end = offset + (os.path.getsize(path) - offset) // frame * frame
    start = max(offset, end - int(seconds * rate) * frame)
    with open(path, "rb") as f:
        f.seek(start)
        data = f.read(end - start)
    samples = array.array("h")
    samples.frombytes(data[:len(data) // frame * frame])
    return samples


def level_db(samples):
    """RMS level in dB relative to full scale; -120 for silence."""
    if not samples:
        return -120.0
    energy = sum(s * s for s in samples) / len(samples)
    return 10 * math.log10(energy / (32768.0 * 32768.0)) if energy > 0 else -120.0


def capture_level(path, seconds=0.5):
    if captured_seconds(path) < seconds:
        return -120.0
    return level_db(tail(path, seconds))


def decode(path, rate=11025):
    """A media file decoded by the ffmpeg tool into mono 16-bit samples at `rate`."""
    out = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-ac", "1", "-ar", str(rate), "-f", "s16le", "-"],
                         capture_output=True, check=True).stdout
    samples = array.array("h")
    samples.frombytes(out[:len(out) // 2 * 2])
    return samples


def stereo_to_mono_11025(samples):
    """44100 Hz interleaved stereo to 11025 Hz mono, averaging each group of four frames
    (a crude low pass, enough for the pitch range measured below)."""
    out = array.array("h")
    for i in range(0, len(samples) - 7, 8):
        out.append((samples[i] + samples[i + 1] + samples[i + 2] + samples[i + 3] +
                    samples[i + 4] + samples[i + 5] + samples[i + 6] + samples[i + 7]) // 8)
    return out


def chroma(mono, rate=11025, frame=2048, first_note=57, notes=36, max_frames=60):
    """Energy per pitch class (12 values, C first) summed over Goertzel filters at the
    equal-tempered notes from `first_note` (MIDI) on. Frames are spread over the whole
    input, at most `max_frames` of them."""
    count = len(mono) // frame
    if count == 0:
        return [0.0] * 12
    step = max(1, count // max_frames)
    coefficients = []
    for n in range(first_note, first_note + notes):
        f = 440.0 * 2 ** ((n - 69) / 12.0)
        coefficients.append((n % 12, 2 * math.cos(2 * math.pi * f / rate)))
    window = [0.5 - 0.5 * math.cos(2 * math.pi * i / (frame - 1)) for i in range(frame)]
    bins = [0.0] * 12
    for k in range(0, count, step):
        chunk = [s * w for s, w in zip(mono[k * frame:(k + 1) * frame], window)]
        for pitch_class, c in coefficients:
            s1 = s2 = 0.0
            for x in chunk:
                s1, s2 = x + c * s1 - s2, s1
            bins[pitch_class] += s1 * s1 + s2 * s2 - c * s1 * s2
    return bins


def correlation(a, b):
    n = len(a)
    ma, mb = sum(a) / n, sum(b) / n
    da = [x - ma for x in a]
    db = [y - mb for y in b]
    den = math.sqrt(sum(x * x for x in da) * sum(y * y for y in db))
    return sum(x * y for x, y in zip(da, db)) / den if den else 0.0
