# The Debian source package of the Ruby that the image holds, and how it is fetched: into ./source, with apt's private
# lists and deb-src twins of the machine's own entries, so nothing of the machine changes. Sourced by the scripts that
# need Ruby's source.
# shellcheck shell=bash
readonly PACKAGE=ruby3.1 SUITE=bookworm

# usage: fetch_source PACKAGE SUITE
fetch_source() {
    local package=$1 suite=$2
    mkdir -p apt/lists/partial apt/cache apt/parts
    # shellcheck disable=SC2016
    apt-get indextargets --no-release-info --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' |
        awk -v suite="$suite" '$2 == suite && $3 == "main" { print "deb-src", $0 }' | sort -u >apt/sources.list
    local options=(-qq -o "Dir::Etc::SourceList=$PWD/apt/sources.list" -o "Dir::Etc::SourceParts=$PWD/apt/parts"
        -o "Dir::State::Lists=$PWD/apt/lists" -o "Dir::Cache=$PWD/apt/cache" -o "APT::Sandbox::User=$(id -un)")
    apt-get "${options[@]}" update
    apt-get "${options[@]}" source "$package/$suite"
    mv "$package"-*/ source
}
