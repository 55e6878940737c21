# Ruby's encodings and conversions, one line a case, every line ASCII. Its value is the array of lines; under Linux's
# ruby 3.1 (ruby --disable=gems -e 'puts eval(File.read("table.rb"))') they are linux.txt.
lines = []
shown = lambda do |value|
  case value
  when String then "#{value.encoding} #{value.b.dump}"
  when Array then "[#{value.map(&shown).join(', ')}]"
  else value.inspect.b.dump
  end
end
show = lambda do |name, &block|
  lines << "#{name}: #{shown.(block.call)}"
rescue Exception => e
  lines << "#{name}: #{e.class} #{e.message.b.dump}"
end
# A checksum of a long text, the same on every run: its bytes as one number, folded in halves down to 128 bits, beside
# the sum of its bytes (shifts, masks and sums, which Ruby does without a pause in which other code could run).
digest = lambda do |text|
  number = ("1" + text.unpack1('H*')).to_i(16)
  while number.bit_length > 128
    half = number.bit_length / 2
    number = (number >> half) ^ (number & ((1 << half) - 1))
  end
  "#{text.encoding} #{text.bytesize} #{number} #{text.sum(64)}"
end

show.("list size") { Encoding.list.size }
Encoding.list.each_slice(8).with_index { |some, index| show.("list #{index}") { some.map(&:inspect).join(' ') } }
show.("name_list") { Encoding.name_list.join(' ') }
show.("aliases") { Encoding.aliases.sort.map { |pair| pair.join('=') }.join(' ') }
Encoding.list.each do |encoding|
  show.("#{encoding} traits") do
    [encoding.names.sort.join(' '), encoding.dummy?, encoding.ascii_compatible?, Encoding.find(encoding.name) == encoding,
     encoding.inspect]
  end
end
show.("locale") { [Encoding.locale_charmap, Encoding.find('locale'), Encoding.default_external, Encoding.default_internal] }
show.("find unknown") { Encoding.find('no such encoding') }

SAMPLES = ["abc", "\u00e9t\u00e9", "\u3042\u3044\u65e5\u672c", "\u20ac", "\u00fc\u03a9\u0416", "\ud55c\uae00",
           "\u4e2d\u6587\u7e41\u9ad4", "\u{1f600}", "\u00a0\u00ff", "\u2460\u2160\uff5e", "a\r\nb\rc\nd",
           "<a href=\"x\">&'</a>"]
# Every encoding by each of its names from and to UTF-8, each sample. Each encoding from every byte and every pair of
# bytes, and back; from every code point of the lower planes where it has them all, and from some of them.
Encoding.name_list.sort.each do |name|
  show.("to #{name}") { SAMPLES.map { |sample| sample.encode(name) rescue $!.class.name } }
  show.("round #{name}") do
    SAMPLES.map { |sample| sample.encode(name).encode('UTF-8') rescue $!.class.name }
  end
end
everything = ((0..0xd7ff).to_a + (0xe000..0x2ffff).to_a).pack('U*')
some = (0..0x2ffff).step(97).reject { |code| (0xd800..0xdfff).cover?(code) }.pack('U*')
bytes = ((0..255).to_a + (0x81..0xfe).flat_map { |first| (0x30..0xfe).flat_map { |second| [first, second] } }).pack('C*')
Encoding.list.each do |encoding|
  name = encoding.name
  show.("all to #{name}") { digest.(everything.encode(name)) }
  show.("some to #{name}") { digest.(some.encode(name, undef: :replace)) }
  show.("some to #{name} as xml") { digest.(some.encode(name, xml: :attr)) }
  decoded = nil
  show.("bytes from #{name}") do
    digest.(decoded = bytes.dup.force_encoding(name).encode('UTF-8', invalid: :replace, undef: :replace, replace: '?'))
  end
  show.("bytes from #{name} and back") { digest.(decoded.encode(name, undef: :replace)) }
  show.("strict bytes from #{name}") { "\x82\xa0\xa4\xa2\xff\x80a".force_encoding(name).encode('UTF-8') }
  show.("string ops #{name}") do
    text = "Caf\u00e9 \u0416\u03a9".encode(name, undef: :replace)
    [text.length, text.valid_encoding?, text.upcase.b, text.downcase.b, text.swapcase.b, text.capitalize.b,
     text.reverse.b, text.chars.size, text.casecmp?(text.upcase), text.inspect]
  end
end

# Between encodings of every kind, neither of them UTF-8.
PAIRED = %w[UTF-16LE UTF-32BE EUC-JP Shift_JIS Windows-31J ISO-2022-JP CP51932 ISO-8859-1 ISO-8859-5 Windows-1252
            Windows-1251 KOI8-R GB18030 GBK Big5 EUC-KR CP949 EUC-TW CP437 IBM866 macRoman TIS-620 UTF-7 IBM037]
PAIRED.each do |from|
  show.("from #{from}") do
    text = "a\u3042\u00e9\u0416\u20ac\uac00\u4e2d\r\n".encode(from, undef: :replace)
    PAIRED.map do |to|
      [(text.encode(to) rescue $!.class.name), (text.encode(to, undef: :replace, invalid: :replace) rescue $!.class.name)]
    end
  end
end

# Options of String#encode.
OPTIONS = [{}, {invalid: :replace}, {undef: :replace}, {invalid: :replace, undef: :replace, replace: '*'},
           {undef: :replace, replace: ''}, {xml: :text}, {xml: :attr}, {universal_newline: true},
           {crlf_newline: true}, {cr_newline: true}, {newline: :universal}, {newline: :crlf}, {newline: :cr},
           {fallback: {"\u20ac" => 'EUR', "\u3042" => 'a'}}, {fallback: ->(c) { "<#{c.ord}>" }},
           {fallback: ->(c) { c.ord > 0x3000 ? raise(ArgumentError, 'no') : '?' }},
           {fallback: {"\u20ac" => "\u00e9"}}, {fallback: proc { |c| 5 }}, {undef: :replace, xml: :text}]
OPTION_SAMPLES = ["a\u20ac<&>\"\r\n\u3042", "x\xffy\r\nz\rw\n"]
%w[US-ASCII ISO-8859-1 Shift_JIS EUC-JP UTF-16LE UTF-8 Windows-1252 ISO-2022-JP].each do |name|
  OPTIONS.each do |options|
    OPTION_SAMPLES.each_with_index do |sample, index|
      show.("encode #{index} #{name} #{options.inspect.gsub(/0x\h+/, '').gsub(/#<Proc: \S+:(\d+)/, '#<Proc: line \\1')}") { sample.encode(name, **options) }
    end
  end
end
show.("encode with source") { "\x82\xa0".encode('UTF-8', 'Shift_JIS') }
show.("encode two given") { "\xa4\xa2".encode('Shift_JIS', 'EUC-JP') }
show.("encode to default") { "abc".force_encoding('ISO-8859-1').encode }
show.("encode! ") { s = +"\u00e9"; s.encode!('ISO-8859-1'); s }
show.("encode unknown") { "a".encode('NOPE') }
show.("encode dummy UTF-16") { "a".encode('UTF-16') }
show.("encode from UTF-16") { "\xfe\xff\x00a".force_encoding('UTF-16').encode('UTF-8') }
show.("encode from UTF-32") { "\x00\x00\xfe\xff\x00\x00\x00a".force_encoding('UTF-32').encode('UTF-8') }
show.("encode UTF-7") { "a".encode('UTF-7') }
show.("encode binary") { "\u00e9".encode('ASCII-8BIT') }
show.("encode binary to UTF-8") { "\xff".b.encode('UTF-8') }
show.("encode same invalid") { "a\xff".encode('UTF-8', invalid: :replace) }
show.("encode same invalid utf16") { "a\x00\x00\xd8".force_encoding('UTF-16LE').encode('UTF-16LE', invalid: :replace) }
show.("scrub EUC-JP") { "\xa4\xa2\xa4".force_encoding('EUC-JP').scrub }
show.("scrub UTF-16BE") { "\x00a\xd8\x00".force_encoding('UTF-16BE').scrub }
show.("scrub block") { "a\xffb".force_encoding('Shift_JIS').scrub { |bytes| "<#{bytes.unpack1('H*')}>" } }
show.("unicode emoji to SJIS-DoCoMo") { "\u{e63e}".encode('SJIS-DoCoMo') rescue $!.class }
show.("emoji KDDI") { "\u{1f600}\u2600".encode('SJIS-KDDI', undef: :replace) }

# Encoding::Converter.
show.("converter new") { Encoding::Converter.new('UTF-8', 'UTF-16LE').convert("\u00e9a") }
show.("converter path") { Encoding::Converter.new('EUC-JP', 'Shift_JIS').convpath }
show.("converter path newline") { Encoding::Converter.new('UTF-8', 'EUC-JP', universal_newline: true).convpath }
show.("converter path list") { Encoding::Converter.new([['UTF-8', 'ISO-8859-1'], 'crlf_newline']).convpath }
show.("search_convpath") { Encoding::Converter.search_convpath('ISO-8859-1', 'EUC-JP', crlf_newline: true) }
show.("search_convpath none") { Encoding::Converter.search_convpath('UTF-8', 'UTF-7') }
show.("asciicompat") { %w[UTF-16BE UTF-32LE ISO-2022-JP UTF-8 CP50220].map { |e| Encoding::Converter.asciicompat_encoding(e) } }
show.("converter replacement") { c = Encoding::Converter.new('UTF-8', 'EUC-JP'); [c.replacement, (c.replacement = "\u3042"; c.replacement)] }
show.("converter replacement bad") { c = Encoding::Converter.new('UTF-8', 'ISO-8859-1'); c.replacement = "\u3042" }
show.("converter source/dest") { c = Encoding::Converter.new('Shift_JIS', 'UTF-8'); [c.source_encoding, c.destination_encoding] }
show.("converter inspect") { Encoding::Converter.new('ISO-2022-JP', 'UTF-8').inspect }
show.("converter equal") { Encoding::Converter.new('UTF-8', 'EUC-JP') == Encoding::Converter.new('UTF-8', 'EUC-JP') }
show.("converter not found") { Encoding::Converter.new('UTF-8', 'NOPE') }
show.("converter same") { Encoding::Converter.new('UTF-8', 'UTF-8') }
show.("converter undef") { Encoding::Converter.new('UTF-8', 'ISO-8859-1').convert("a\u3042") }
show.("converter invalid") { Encoding::Converter.new('EUC-JP', 'UTF-8').convert("a\xa4") + 'x' }
show.("converter finish") { c = Encoding::Converter.new('EUC-JP', 'UTF-8'); c.convert("a\xa4"); c.finish }
show.("converter iso2022 finish") { c = Encoding::Converter.new('UTF-8', 'ISO-2022-JP'); [c.convert("\u3042"), c.finish] }
show.("converter last_error") do
  c = Encoding::Converter.new('UTF-8', 'ISO-8859-1')
  c.convert("\u3042") rescue nil
  e = c.last_error
  [e.class, e.message, e.source_encoding_name, e.destination_encoding_name, e.error_char]
end
show.("invalid error") do
  "a\xffb".encode('UTF-16LE')
rescue Encoding::InvalidByteSequenceError => e
  [e.message, e.error_bytes, e.readagain_bytes, e.incomplete_input?, e.source_encoding, e.destination_encoding]
end
show.("undef error") do
  "\u3042".encode('ISO-8859-1')
rescue Encoding::UndefinedConversionError => e
  [e.message, e.error_char, e.source_encoding_name, e.destination_encoding_name]
end
[["UTF-8", "EUC-JP", "a\xe3\x81\x82\xff\xe3b"], ["EUC-JP", "UTF-8", "a\xa4\xa2\xa4"], ["UTF-16LE", "UTF-8", "a\x00\x00\xd8b\x00"],
 ["UTF-8", "ISO-2022-JP", "\u3042a\u00e9"], ["Shift_JIS", "UTF-16BE", "\x82\xa0\xff\x82"]].each do |from, to, source|
  [0, Encoding::Converter::PARTIAL_INPUT, Encoding::Converter::AFTER_OUTPUT,
   Encoding::Converter::PARTIAL_INPUT | Encoding::Converter::AFTER_OUTPUT].each do |flags|
    show.("primitive #{from} #{to} #{flags}") do
      c = Encoding::Converter.new(from, to)
      src = source.dup.force_encoding(from)
      results = []
      8.times do
        dst = +''
        result = c.primitive_convert(src, dst, nil, 3, flags)
        results << [result, dst, src.bytesize, c.primitive_errinfo]
        break if result == :finished
        c.putback if result == :invalid_byte_sequence
      end
      results
    end
  end
end
show.("insert_output") { c = Encoding::Converter.new('UTF-8', 'EUC-JP'); c.insert_output("\u3044"); c.convert("\u3042") }
show.("converter options") do
  c = Encoding::Converter.new('UTF-8', 'US-ASCII', undef: :replace, replace: '!', xml: :attr, crlf_newline: true)
  c.convert("a\u3042\"\n") + c.finish
end
show.("converter flags") { Encoding::Converter.new('UTF-8', 'EUC-JP', Encoding::Converter::UNDEF_HEX_CHARREF).convert("\u00a9") }
show.("converter constants") { Encoding::Converter.constants.sort.map { |n| "#{n}=#{Encoding::Converter.const_get(n)}" }.join(' ') }
show.("newline converters") { ["universal_newline", "crlf_newline", "cr_newline"].map { |n| Encoding::Converter.new('', '', n.to_sym => true).convert("a\r\nb\rc\n") rescue $!.class } }

# Strings, regexps and sources in other encodings.
show.("force UTF-16LE") { s = "a\0".force_encoding('UTF-16LE'); [s.encoding, s.valid_encoding?, s.length, s.ord] }
show.("force UTF-32BE") { "\0\0\0a\0\0\xd8\0".force_encoding('UTF-32BE').then { |s| [s.valid_encoding?, s.length] } }
show.("chr in encodings") { [0xa4a2.chr('EUC-JP'), 0x82a0.chr('Shift_JIS'), 0xe9.chr('ISO-8859-1'), 0x3042.chr('UTF-16LE')] }
show.("chr out of range") { 0xffff.chr('EUC-JP') }
show.("ord EUC-JP") { "\xa4\xa2".force_encoding('EUC-JP').ord }
show.("compatible") { [Encoding.compatible?("a".encode('EUC-JP'), "\u3042"), Encoding.compatible?("a".encode('UTF-16LE'), "a")] }
show.("concat across") { "\u3042".encode('EUC-JP') + "\u3044" }
show.("concat ascii") { "\u3042".encode('EUC-JP') + "b" }
show.("regexp /e") { eval('/\xA4\xA2/e').then { |r| [r.encoding, r.source, r =~ "\xa4\xa2".force_encoding('EUC-JP')] } }
show.("regexp /s") { eval('/\x82\xa0/s').then { |r| [r.encoding, r.match("x\x82\xa0".force_encoding('Windows-31J')).begin(0)] } }
show.("regexp /n /u") { [eval('/a/n').encoding, eval('/\xff/n').encoding, eval('/a/u').encoding] }
show.("regexp across") { /a/ =~ "a".encode('UTF-16LE') }
show.("regexp new EUC-JP") { Regexp.new("\u3042+".encode('EUC-JP')).match("\u3042\u3042".encode('EUC-JP'))[0] }
show.("regexp case folding") { Regexp.new("\u00e9".encode('ISO-8859-1'), Regexp::IGNORECASE) =~ "\u00c9".encode('ISO-8859-1') }
show.("regexp classes Shift_JIS") { "a\u3042\uff11".encode('Shift_JIS').scan(/\p{Alnum}|\w/).map(&:bytes) }
show.("magic comment") { eval("# encoding: euc-jp\n\"\xa4\xa2\"").then { |s| [s.encoding, s.bytes] } }
show.("magic comment sjis") { eval("# coding: Shift_JIS\n'\x82\xa0'.encoding") }
show.("symbol EUC-JP") { "\u3042".encode('EUC-JP').to_sym.then { |s| [s.encoding, s.inspect.b] } }
show.("inspect encodings") { ["\u3042".encode('EUC-JP').inspect, "\u3042".encode('UTF-16BE').inspect, "\xff".force_encoding('Shift_JIS').inspect] }
show.("dump undump") { "\u3042".encode('UTF-16LE').dump.undump }
show.("pack U in EUC") { ["\u3042".encode('EUC-JP')].pack('a*').encoding }
show.("unpack") { "\xa4\xa2".force_encoding('EUC-JP').unpack('U*') rescue $!.class }
show.("each_grapheme") { "e\u0301\u3042".encode('UTF-16LE').each_grapheme_cluster.count }
show.("center") { "\u3042".encode('EUC-JP').center(5, "\u3044".encode('EUC-JP')) }
show.("tr EUC") { "\u3042\u3044".encode('EUC-JP').tr("\u3042".encode('EUC-JP'), "\u3046".encode('EUC-JP')) }
show.("casecmp windows-1251") { "\u0416".encode('Windows-1251').casecmp?("\u0436".encode('Windows-1251')) }
show.("upcase koi8") { "\u0436".encode('KOI8-R').upcase.encode('UTF-8') }
show.("Encoding.default_internal set") do
  before = Encoding.default_internal
  Encoding.default_internal = 'EUC-JP'
  result = [Encoding.default_internal, "\u3042".encode.encoding]
  Encoding.default_internal = before
  result
end
show.("IO encodings") { [$stdout.external_encoding, $stdin.external_encoding, $stdout.internal_encoding] }
lines
