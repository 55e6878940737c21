/*
 * Handles a single key event: an object is made around the workspace and the event, and one call
 * of apply() does the rest.
 */
#pragma once

#include "apps/code/code_workspace.h"
#include "lib/input/key_event.h"

// The keys that edit the text, move about in it and search it.
class CodeKeys {
public:
    CodeKeys(CodeWorkspace& workspace, const KeyEvent& event)
        : workspace_(workspace), buffer_(workspace.buffer()), event_(event) {}

    void apply();

private:
    void control_key();
    void plain_key();
    void type();
    void copy();
    void cut();
    void paste();
    void open_find();
    void undo();
    void redo();
    void travel(void (TextBuffer::*step)());
    void page(int direction);
    Selecting selecting() const { return event_.shift ? Selecting::YES : Selecting::NO; }

    CodeWorkspace& workspace_;
    TextBuffer& buffer_;
    // Held by reference, like the workspace and its buffer, so the object must not outlive the
    // event.
    const KeyEvent& event_;
};
