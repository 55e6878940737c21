#pragma once

#include <span>

#include "apps/xray/data/xray_blob.h"

// A method as its class's listing chunk describes it.
struct XrayMethod {
    // Stands in a signature for a Ruby value, whose type is only known at run time.
    static constexpr std::string_view UNTYPED = "untyped";
    // Begins the name of a static or namespace function.
    static constexpr std::string_view SELF = "self.";

    std::string name, signature;
    int code_bytes = 0;
    bool inlined = false;
    std::string file;
    int line = 0;
    int first_line = 0; // of the comment above it
    XrayExtent source_text, generated;

    static bool is_typed(std::string_view signature);
    bool typed() const { return is_typed(signature); }

    // Both are cut from the class's body, and raise IndexError if they lie outside it.
    std::vector<std::string> source_text_lines(std::string_view body) const;
    // Each is a source line's number or nothing, a tab, and a line of assembly.
    std::vector<std::string> generated_lines(std::string_view body) const;
};

// What a class consists of. A field reads "name: type".
struct XrayMembers {
    std::vector<std::string> fields;
    std::vector<XrayMethod> methods;
};

// A class or module as the index describes it. Its two chunks are unpacked at every call, and raise an error if they
// are damaged.
struct XrayClass {
    std::string name, kind;
    int method_count = 0, typed_count = 0, code_bytes = 0;
    std::string_view packed_listing, packed_body;

    XrayMembers members() const;
    // The source text and the assembly of all its methods.
    std::string body() const;
};

// The index of the class blob, which must outlive it. A missing or damaged blob has no classes.
class XrayData {
public:
    static constexpr std::string_view MAGIC = "XRAY";

    // The totals of the whole blob.
    struct Summary {
        std::string target;
        bool sizes_known = false;
        int method_count = 0, typed_count = 0, code_bytes = 0, generated_line_count = 0;
    };

    explicit XrayData(std::string_view blob);

    bool present() const { return !classes_.empty(); }
    const Summary& summary() const { return summary_; }
    // In the byte order of their names.
    std::span<const XrayClass> classes() const { return classes_; }

private:
    void load_index(std::string_view blob);

    Summary summary_;
    std::vector<XrayClass> classes_;
};
