"""Music on QEMU's sound cards, judged by a recording of what they play."""

import pytest

from first_song import wrong_notes
from recording import Recording, longest_silence, stretch
from terminal import Terminal

# The guest's clock counts its instructions, so the sound is the same however slow the host is.
OWN_TIME = ["-icount", "shift=1,sleep=off"]
QUIET_START = {"settings": "welcome=no\n"}


@pytest.mark.parametrize("card, description", [
    ("AC97", "AC97 sound card, 22050 Hz"),
    ("hda-output", "HD Audio, QEMU 1af4:0012, 48000 Hz"),
    ("hda-duplex", "HD Audio, QEMU 1af4:0022, 48000 Hz"),
])
def test_the_first_song_is_heard_whole_and_volume_zero_is_silent(boot, tmp_path, card, description):
    recording = Recording(tmp_path)
    machine = boot(files=QUIET_START, extra=recording.arguments(card) + OWN_TIME)
    machine.launch("Music")
    machine.wait_for_text(description)
    machine.press("space")
    machine.wait_until(lambda: recording.seconds() > 34, "the song to end")
    machine.press(*["down"] * 16)
    machine.settle()
    muted = recording.seconds() + 0.5
    machine.wait_until(lambda: recording.seconds() > muted + 2, "more sound")

    sound = recording.sound()
    assert not wrong_notes(sound)
    # Both parts breathe for a moment before each beat.
    assert longest_silence(stretch(sound, 0, 31.9)) < 0.02
    assert stretch(sound, 32.8, 33.5).any(), "the next song follows"

    frames = recording.frames()
    assert (frames[:, 0] == frames[:, 1]).all()
    assert not stretch(frames, muted, muted + 2).any()


def test_without_a_card_the_player_runs_and_says_so(boot):
    machine = boot(files=QUIET_START, extra=["-device", "intel-hda"])
    window = machine.launch("Music")
    machine.wait_for_text("No sound card")
    machine.wait_for_log("hd audio: 00:03.0, no codec with outputs")
    machine.press("space")
    machine.wait_for_text("NOW PLAYING")
    machine.wait_for_no_text("0:00", region=window.region)


def test_the_card_stops_when_the_task_is_killed_or_the_window_closes(boot, tmp_path):
    """The first output stream of this controller has its run bit at 0x100."""
    def running():
        controller = next(device for device in machine.pci_devices() if device["class_info"]["class"] == 0x403)
        return int(machine.qtest(f"readb {controller['regions'][0]['address'] + 0x100:#x}"), 16) & 2

    def play():
        machine.press("space")
        machine.wait_until(running, "the card to start")

    machine = boot(files=QUIET_START, extra=Recording(tmp_path).arguments("hda-output"))
    machine.launch("Music")
    play()
    machine.press("ctrl+w")
    machine.wait_until(lambda: not running(), "the card to stop")

    machine.launch("Music")
    play()
    terminal = Terminal(machine)
    (task,) = [line for line in terminal.enter("ps") if "music" in line]
    terminal.enter(f"kill {task.split()[0]}")
    machine.wait_until(lambda: not running(), "the card to stop")
    machine.press("ctrl+w")
    machine.wait_for_text("PAUSED")
    play()
