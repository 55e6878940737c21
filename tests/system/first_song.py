"""The tune of the playlist's first song, written down apart from the song book, to hold a recording against."""

from recording import loudest_pitch, strength, stretch

ABOVE_THE_BASS = 330
HERTZ = {"G,": 392.0, "C": 523.3, "D": 587.3, "E": 659.3, "F": 698.5, "G": 784.0}
BEAT = 0.5
THEME = "E E F G G F E D C C D E"
ODE_TO_JOY = f"""{THEME} E*1.5 D*.5 D*2   {THEME} D*1.5 C*.5 C*2
                 D D E C D E*.5 F*.5 E C D E*.5 F*.5 E D C D G,*2   {THEME} D*1.5 C*.5 C*2"""


def notes():
    """The tune as pitch, start and end."""
    start = 0
    for note in ODE_TO_JOY.split():
        name, _, beats = note.partition("*")
        end = start + float(beats or 1) * BEAT
        yield HERTZ[name], start, end
        start = end


def wrong_notes(sound):
    """The times of the notes that have another pitch or do not begin there, as far as the sound reaches."""
    def right(hertz, start, end):
        before, after = stretch(sound, start - 0.025, start - 0.005), stretch(sound, start + 0.005, start + 0.025)
        begins = start == 0 or strength(after, hertz) > 2 * strength(before, hertz)
        return begins and abs(loudest_pitch(stretch(sound, start + 0.02, end - 0.08), ABOVE_THE_BASS) - hertz) < 3

    reached = [note for note in notes() if stretch(sound, note[2], note[2] + 1).size]
    return [start for hertz, start, end in reached if not right(hertz, start, end)]
