"""What a machine's sound card plays, as QEMU writes it to a file."""

from pathlib import Path

import numpy as np

RATE, HEADER_BYTES, FRAME_BYTES = 44100, 44, 4
QUIET = 20

# Without its own timer, a codec takes samples as they are recorded and never drops any when the host is slow.
CARDS = {
    "AC97": ["-device", "AC97,audiodev=recorder"],
    "hda-output": ["-device", "intel-hda", "-device", "hda-output,audiodev=recorder,use-timer=off"],
    "hda-duplex": ["-device", "intel-hda", "-device", "hda-duplex,audiodev=recorder,use-timer=off"],
}


class Recording:
    """It grows only while the card runs."""

    def __init__(self, folder):
        self.path = Path(folder) / "sound.wav"

    def arguments(self, card):
        return ["-audiodev", f"wav,id=recorder,path={self.path}", *CARDS[card]]

    def seconds(self):
        return max(self.path.stat().st_size - HEADER_BYTES, 0) // FRAME_BYTES / RATE

    def frames(self):
        """Rows of a left and a right sample."""
        count = int(self.seconds() * RATE)
        return np.fromfile(self.path, "<i2", 2 * count, offset=HEADER_BYTES).reshape(-1, 2).astype(float)

    def sound(self):
        """The left channel, from the first sound on."""
        left = self.frames()[:, 0]
        return left[np.argmax(np.abs(left) > QUIET):]


def stretch(samples, start, end):
    """Between two times in seconds."""
    return samples[int(max(start, 0) * RATE):int(end * RATE)]


def loudest_pitch(samples, above):
    spectrum = np.abs(np.fft.rfft(samples * np.hanning(len(samples)), RATE))
    return above + np.argmax(spectrum[above:])


def strength(samples, hertz):
    window = np.hanning(len(samples))
    return abs(np.sum(samples * window * np.exp(2j * np.pi * hertz * np.arange(len(samples)) / RATE))) / window.sum()


def longest_silence(samples):
    """In seconds."""
    return np.diff(np.flatnonzero(np.abs(samples) > QUIET), append=len(samples)).max() / RATE
