<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>TBatchDialog</name>
    <message>
        <source>Seals from a Table</source>
        <translation>从表格批量制章</translation>
    </message>
    <message>
        <source>A CSV table: a header row, then one seal a row</source>
        <translation>CSV 表格：第一行为表头，之后每行一枚印章</translation>
    </message>
    <message>
        <source>Open Table…</source>
        <translation>打开表格…</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>列</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>正文</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>编码</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>姓名</translation>
    </message>
    <message>
        <source>First line</source>
        <translation>第一行文字</translation>
    </message>
    <message>
        <source>Each seal&apos;s file name: column names in braces, e.g. {工号}_{姓名}</source>
        <translation>每枚印章的文件名：用花括号写列名，例如 {工号}_{姓名}</translation>
    </message>
    <message>
        <source>File names</source>
        <translation>文件名</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>输出</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>选择…</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>文件夹</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>格式</translation>
    </message>
    <message>
        <source> DPI</source>
        <translation> DPI</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>分辨率</translation>
    </message>
    <message>
        <source>Make Seals</source>
        <translation>制作印章</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>（无）</translation>
    </message>
    <message>
        <source>Cannot create the folder %1</source>
        <translation>无法创建文件夹 %1</translation>
    </message>
    <message>
        <source>Stopped: %1 of %2 rows done, %3 written to %4, %5 failed</source>
        <translation>已停止：完成 %2 行中的 %1 行，%3 个写入 %4，%5 个失败</translation>
    </message>
    <message>
        <source>%1 rows: %2 written to %3, %4 failed</source>
        <translation>%1 行：%2 个写入 %3，%4 个失败</translation>
    </message>
    <message>
        <source>Encoding</source>
        <translation>文字编码</translation>
    </message>
    <message>
        <source>Detected</source>
        <translation>自动检测</translation>
    </message>
    <message>
        <source>1 row, read as %1</source>
        <translation>1 行，按 %1 读取</translation>
    </message>
    <message>
        <source>%1 rows, read as %2</source>
        <translation>%1 行，按 %2 读取</translation>
    </message>
</context>
<context>
    <name>TCalibrationDialog</name>
    <message>
        <source>Calibrate True Size</source>
        <translation>校准实际尺寸</translation>
    </message>
    <message>
        <source>Hold a ruler against the screen and measure the bar between its end marks. It should be %1 mm long.</source>
        <translation>将尺子贴在屏幕上，测量两端标记之间的横条长度。它应当为 %1 毫米。</translation>
    </message>
    <message>
        <source> mm</source>
        <translation> 毫米</translation>
    </message>
    <message>
        <source>Measured length</source>
        <translation>实测长度</translation>
    </message>
</context>
<context>
    <name>TExportDialog</name>
    <message>
        <source>Export %1</source>
        <translation>导出 %1</translation>
    </message>
    <message>
        <source>Browse…</source>
        <translation>浏览…</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source> DPI</source>
        <translation> DPI</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>分辨率</translation>
    </message>
    <message>
        <source>%1 × %2 pixels</source>
        <translation>%1 × %2 像素</translation>
    </message>
</context>
<context>
    <name>TMessage</name>
    <message>
        <source>%1 characters do not fit over %2 degrees at width ratio %3; compressed to %4</source>
        <translation>%1 个字在 %2 度内以宽高比 %3 排不下；已压缩到 %4</translation>
    </message>
    <message>
        <source>%1 mm of text in %2 mm; compressed to width ratio %3</source>
        <translation>%1 毫米长的文字要放进 %2 毫米；已压缩到宽高比 %3</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is %2 mm wide, the border allows %3 mm; compressed to width ratio %4</source>
        <translation>“%1”宽 %2 毫米，边框内只容 %3 毫米；已压缩到宽高比 %4</translation>
    </message>
    <message>
        <source>%1 and %2 overlap</source>
        <translation>%1 与 %2 重叠</translation>
    </message>
    <message>
        <source>%1 and %2 come within %3 mm</source>
        <translation>%1 与 %2 相距不到 %3 毫米</translation>
    </message>
    <message>
        <source>lowered from %1 mm to %2 mm to pass over the items below it</source>
        <translation>字高由 %1 毫米降到 %2 毫米，以越过下方的内容</translation>
    </message>
    <message>
        <source>%1 characters do not fit over %2 degrees at width ratio %3; lowered from %4 mm to %5 mm</source>
        <translation>%1 个字在 %2 度内以宽高比 %3 排不下；字高由 %4 毫米降到 %5 毫米</translation>
    </message>
    <message>
        <source>%1 characters need %2 degrees at width ratio %3 and %4 mm high; they run past the other items</source>
        <translation>%1 个字以宽高比 %3、字高 %4 毫米需要 %2 度；已伸过其他内容</translation>
    </message>
    <message>
        <source>moved up %1 mm to keep clear of the code</source>
        <translation>上移 %1 毫米，以避开编码</translation>
    </message>
    <message>
        <source>lowered from %1 mm to %2 mm and moved up to keep clear of the code</source>
        <translation>字高由 %1 毫米降到 %2 毫米并上移，以避开编码</translation>
    </message>
    <message>
        <source>%1 characters do not fit the frame&apos;s top at %2 mm high and width ratio %3; compressed to %4</source>
        <translation>%1 个字以字高 %2 毫米、宽高比 %3 排不进边框上沿；已压缩到 %4</translation>
    </message>
    <message>
        <source>%1 characters lowered from %2 mm to %3 mm at width ratio %4 to fit the frame&apos;s top</source>
        <translation>%1 个字的字高由 %2 毫米降到 %3 毫米（宽高比 %4），以排进边框上沿</translation>
    </message>
    <message>
        <source>%1 characters do not fit the frame&apos;s top at width ratio %2; compressed to %3</source>
        <translation>%1 个字以宽高比 %2 排不进边框上沿；已压缩到 %3</translation>
    </message>
    <message>
        <source>its %1 mm box %2 mm below the centre reaches outside the %3 x %4 mm seal</source>
        <translation>%1 毫米的图案框（在中心下方 %2 毫米）超出了 %3 × %4 毫米的印章</translation>
    </message>
    <message>
        <source>The face &apos;%1&apos; is not installed; using &apos;%2&apos;</source>
        <translation>字体“%1”未安装；改用“%2”</translation>
    </message>
    <message>
        <source>moved from %1 mm to %2 mm to sit inside the border</source>
        <translation>由 %1 毫米移到 %2 毫米，以落在边框之内</translation>
    </message>
    <message>
        <source>lowered from %1 mm to %2 mm to sit inside the border</source>
        <translation>字高由 %1 毫米降到 %2 毫米，以落在边框之内</translation>
    </message>
    <message>
        <source>lowered from %1 mm to %2 mm to sit inside the ring</source>
        <translation>字高由 %1 毫米降到 %2 毫米，以落在圆环之内</translation>
    </message>
    <message>
        <source>%1 characters %2 mm high cannot be placed over %3 degrees without overlapping</source>
        <translation>%1 个 %2 毫米高的字在 %3 度内无法不重叠地排下</translation>
    </message>
    <message>
        <source>%1 mm does not fit inside the frame</source>
        <translation>%1 毫米放不进边框</translation>
    </message>
    <message>
        <source>%1 mm leaves no room inside the ring; allowed up to %2 mm</source>
        <translation>%1 毫米使圆环内没有余地；最大允许 %2 毫米</translation>
    </message>
    <message>
        <source>%1 mm puts the line outside the border</source>
        <translation>%1 毫米会使这一行落到边框之外</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is too long for this name seal: on one line or two its letters would be %2 mm high; allowed at least %3 mm</source>
        <translation>“%1”对这枚名章太长：排一行或两行，字母都只有 %2 毫米高；至少需要 %3 毫米</translation>
    </message>
    <message>
        <source>%1 mm leaves no room for %2 characters</source>
        <translation>%1 毫米的边距容不下 %2 个字</translation>
    </message>
    <message>
        <source>No installed face has the character %1</source>
        <translation>已安装的字体中没有字符 %1</translation>
    </message>
    <message>
        <source>No installed face has the characters %1</source>
        <translation>已安装的字体中没有这些字符：%1</translation>
    </message>
    <message>
        <source>cannot read &apos;%1&apos;: %2</source>
        <translation>无法读取“%1”：%2</translation>
    </message>
    <message>
        <source>a GIF records no size; office programs place this one at %1 mm wide, not its true %2 mm</source>
        <translation>GIF 不记录尺寸；办公软件会把它放成 %1 毫米宽，而不是实际的 %2 毫米</translation>
    </message>
    <message>
        <source>%1 DPI is out of range; allowed %2 to %3</source>
        <translation>%1 DPI 超出范围；允许 %2 到 %3</translation>
    </message>
    <message>
        <source>A %1 x %2 mm seal at %3 DPI is %4 x %5 pixels (%6 megapixels), more than the %7 megapixel limit; lower the resolution to %8 DPI or less (--dpi), or the longer side to %9 pixels or less (--px)</source>
        <translation>%1 × %2 毫米的印章在 %3 DPI 下为 %4 × %5 像素（%6 百万像素），超过 %7 百万像素的上限；请把分辨率降到 %8 DPI 或以下（--dpi），或把长边降到 %9 像素或以下（--px）</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an ink; allowed red, green, blue, purple or #RRGGBB</source>
        <translation>“%1”不是印色；可用 red、green、blue、purple 或 #RRGGBB</translation>
    </message>
    <message>
        <source>%1 is out of range; allowed %2 to %3</source>
        <translation>%1 超出范围；允许 %2 到 %3</translation>
    </message>
    <message>
        <source>%1 is out of range; allowed %2 to %3 %4</source>
        <translation>%1 超出范围；允许 %2 到 %3 %4</translation>
    </message>
    <message>
        <source>%1 is out of range; allowed %2 to %3 %4 in %5 %4 steps</source>
        <translation>%1 超出范围；允许 %2 到 %3 %4，步长 %5 %4</translation>
    </message>
    <message>
        <source>%1 is not a multiple of %2 %3; allowed %4 to %5 %3 in %2 %3 steps</source>
        <translation>%1 不是 %2 %3 的整数倍；允许 %4 到 %5 %3，步长 %2 %3</translation>
    </message>
    <message>
        <source>%1 is out of range; allowed 0 to %2</source>
        <translation>%1 超出范围；允许 0 到 %2</translation>
    </message>
    <message>
        <source>%1 bytes of text; allowed at most %2 characters</source>
        <translation>文字有 %1 字节；最多允许 %2 个字</translation>
    </message>
    <message>
        <source>is not UTF-8 text: byte %1 at offset %2 starts no character</source>
        <translation>不是 UTF-8 文字：位置 %2 的字节 %1 不是任何字符的开头</translation>
    </message>
    <message>
        <source>%1 characters; allowed at most %2</source>
        <translation>%1 个字；最多允许 %2 个</translation>
    </message>
    <message>
        <source>a round seal has one diameter; width %1 mm and height %2 mm differ</source>
        <translation>圆章只有一个直径；宽 %1 毫米与高 %2 毫米不同</translation>
    </message>
    <message>
        <source>only a rectangle has corners; allowed 0 for this shape</source>
        <translation>只有方章有圆角；此形状只能为 0</translation>
    </message>
    <message>
        <source>the rings are %1 mm deep and leave no room inside a %2 mm seal</source>
        <translation>边环共 %1 毫米宽，%2 毫米的印章内已没有余地</translation>
    </message>
    <message>
        <source>%1 is before the start %2; allowed %3 to 180 degrees</source>
        <translation>%1 在起点 %2 之前；允许 %3 到 180 度</translation>
    </message>
    <message>
        <source>%1 lines; allowed at most %2</source>
        <translation>%1 行；最多允许 %2 行</translation>
    </message>
    <message>
        <source>is empty; allowed the path of an SVG or PNG picture</source>
        <translation>为空；应为 SVG 或 PNG 图片的路径</translation>
    </message>
    <message>
        <source>a name seal is a rectangle; allowed only with shape kind rect</source>
        <translation>名章是方章；只能用于 rect 形状</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a preset; allowed %2</source>
        <translation>“%1”不是预设；可用 %2</translation>
    </message>
    <message>
        <source>the seal&apos;s items overlap or come too near (see the warnings); nothing written</source>
        <translation>印章的内容重叠或靠得太近（见警告）；未写出任何文件</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a number of millimetres</source>
        <translation>“%1”不是毫米数</translation>
    </message>
    <message>
        <source>a round seal has one diameter; use --shape oval for %1</source>
        <translation>圆章只有一个直径；%1 请用 --shape oval</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not START,END in degrees, or auto</source>
        <translation>“%1”不是以度为单位的 START,END，也不是 auto</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a number of degrees</source>
        <translation>“%1”不是度数</translation>
    </message>
    <message>
        <source>expected a text, got %1</source>
        <translation>应为文字，实为 %1</translation>
    </message>
    <message>
        <source>expected a number, got %1</source>
        <translation>应为数字，实为 %1</translation>
    </message>
    <message>
        <source>expected true or false, got %1</source>
        <translation>应为 true 或 false，实为 %1</translation>
    </message>
    <message>
        <source>expected a whole number, got %1</source>
        <translation>应为整数，实为 %1</translation>
    </message>
    <message>
        <source>expected an object, got %1</source>
        <translation>应为对象，实为 %1</translation>
    </message>
    <message>
        <source>expected a list, got %1</source>
        <translation>应为列表，实为 %1</translation>
    </message>
    <message>
        <source>expected &quot;auto&quot; or {&quot;start&quot;, &quot;end&quot;}, got %1</source>
        <translation>应为 &quot;auto&quot; 或 {&quot;start&quot;, &quot;end&quot;}，实为 %1</translation>
    </message>
    <message>
        <source>expected &quot;none&quot; or an object, got %1</source>
        <translation>应为 &quot;none&quot; 或对象，实为 %1</translation>
    </message>
    <message>
        <source>holds half a character (a lone \ud800-\udfff escape); not text</source>
        <translation>含有半个字符（单独的 \ud800-\udfff 转义）；不是文字</translation>
    </message>
    <message>
        <source>unknown field; allowed %1</source>
        <translation>未知字段；可用 %1</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a shape; allowed round, oval, rect</source>
        <translation>“%1”不是形状；可用 round、oval、rect</translation>
    </message>
    <message>
        <source>an explicit arc needs both start and end, in degrees</source>
        <translation>指定的弧需要起点和终点两项，单位为度</translation>
    </message>
    <message>
        <source>an emblem is builtin or a file, not both</source>
        <translation>图案要么是内置的，要么是文件，不能两者都有</translation>
    </message>
    <message>
        <source>missing; an emblem object names &quot;builtin&quot; (0 to 24) or &quot;file&quot;</source>
        <translation>缺少；图案对象须给出 &quot;builtin&quot;（0 到 24）或 &quot;file&quot;</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a style; allowed yang (ink characters), yin (white characters on ink)</source>
        <translation>“%1”不是样式；可用 yang（阳文，朱字）、yin（阴文，白字）</translation>
    </message>
    <message>
        <source>missing; expected &quot;%1&quot;</source>
        <translation>缺少；应为 &quot;%1&quot;</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a seal design; expected &quot;%2&quot;</source>
        <translation>“%1”不是印章设计；应为 &quot;%2&quot;</translation>
    </message>
    <message>
        <source>missing; expected 1</source>
        <translation>缺少；应为 1</translation>
    </message>
    <message>
        <source>%1 is not supported; allowed 1</source>
        <translation>不支持 %1；只允许 1</translation>
    </message>
    <message>
        <source>not JSON: %1 at byte %2</source>
        <translation>不是 JSON：第 %2 字节处 %1</translation>
    </message>
    <message>
        <source>expected a JSON object at the top</source>
        <translation>顶层应为 JSON 对象</translation>
    </message>
    <message>
        <source>is not UTF-8 text: byte %1 at line %2, byte %3 of the file, starts no character</source>
        <translation>不是 UTF-8 文字：第 %2 行（文件第 %3 字节）的字节 %1 不是任何字符的开头</translation>
    </message>
    <message>
        <source>a field name is not UTF-8 text: byte %1 at line %2, byte %3 of the file, starts no character</source>
        <translation>字段名不是 UTF-8 文字：第 %2 行（文件第 %3 字节）的字节 %1 不是任何字符的开头</translation>
    </message>
    <message>
        <source>not JSON: byte %1 at line %2, byte %3 of the file, starts no character</source>
        <translation>不是 JSON：第 %2 行（文件第 %3 字节）的字节 %1 不是任何字符的开头</translation>
    </message>
    <message>
        <source>is not a field path</source>
        <translation>不是字段路径</translation>
    </message>
</context>
<context>
    <name>TMessageArg</name>
    <message>
        <source>null</source>
        <translation>null</translation>
    </message>
    <message>
        <source>true or false</source>
        <translation>true 或 false</translation>
    </message>
    <message>
        <source>a number</source>
        <translation>数字</translation>
    </message>
    <message>
        <source>a text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>a list</source>
        <translation>列表</translation>
    </message>
    <message>
        <source>an object</source>
        <translation>对象</translation>
    </message>
    <message>
        <source>nothing</source>
        <translation>空</translation>
    </message>
    <message>
        <source>a fraction</source>
        <translation>小数</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>毫米</translation>
    </message>
    <message>
        <source>degrees</source>
        <translation>度</translation>
    </message>
</context>
<context>
    <name>TPicturePane</name>
    <message>
        <source>Larger view</source>
        <translation>放大查看</translation>
    </message>
</context>
<context>
    <name>TPlaceDialog</name>
    <message>
        <source>Place the Seal</source>
        <translation>放置印章</translation>
    </message>
    <message>
        <source>Where the seal&apos;s centre goes, from the page&apos;s top-left corner.</source>
        <translation>印章中心的位置，从页面左上角量起。</translation>
    </message>
    <message>
        <source> mm</source>
        <translation> 毫米</translation>
    </message>
    <message>
        <source>From the left</source>
        <translation>距左边</translation>
    </message>
    <message>
        <source>From the top</source>
        <translation>距上边</translation>
    </message>
</context>
<context>
    <name>TSigilFrm</name>
    <message>
        <source>Fitted inside the border: %1</source>
        <translation>已移入边框之内：%1</translation>
    </message>
    <message>
        <source>; </source>
        <comment>between messages</comment>
        <translation>；</translation>
    </message>
</context>
<context>
    <name>TSignDialog</name>
    <message>
        <source>Signer</source>
        <translation>签名人</translation>
    </message>
    <message>
        <source>PKCS#12 file (.p12, .pfx)</source>
        <translation>PKCS#12 文件（.p12、.pfx）</translation>
    </message>
    <message>
        <source>PEM key and certificate</source>
        <translation>PEM 私钥和证书</translation>
    </message>
    <message>
        <source>Browse…</source>
        <translation>浏览…</translation>
    </message>
    <message>
        <source>Certificate</source>
        <translation>证书</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>私钥</translation>
    </message>
    <message>
        <source>Certificate (PEM)</source>
        <translation>证书（PEM）</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>签章理由</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>地点</translation>
    </message>
    <message>
        <source>Field name</source>
        <translation>域名称</translation>
    </message>
    <message>
        <source>the seal&apos;s name</source>
        <translation>印章的名称</translation>
    </message>
    <message>
        <source>Signatures in this document</source>
        <translation>本文档中的签名</translation>
    </message>
    <message>
        <source>The signer&apos;s PKCS#12 file</source>
        <translation>签名人的 PKCS#12 文件</translation>
    </message>
    <message>
        <source>PKCS#12 files (*.p12 *.pfx)</source>
        <translation>PKCS#12 文件 (*.p12 *.pfx)</translation>
    </message>
    <message>
        <source>The signer&apos;s key</source>
        <translation>签名人的私钥</translation>
    </message>
    <message>
        <source>PEM keys (*.pem *.key)</source>
        <translation>PEM 私钥 (*.pem *.key)</translation>
    </message>
    <message>
        <source>The signer&apos;s certificate</source>
        <translation>签名人的证书</translation>
    </message>
    <message>
        <source>PEM certificates (*.pem *.crt *.cer)</source>
        <translation>PEM 证书 (*.pem *.crt *.cer)</translation>
    </message>
    <message>
        <source>Choose the signer&apos;s key file</source>
        <translation>请选择签名人的私钥文件</translation>
    </message>
    <message>
        <source>Choose the signer&apos;s certificate file</source>
        <translation>请选择签名人的证书文件</translation>
    </message>
    <message>
        <source>Choose the signer&apos;s certificate: a .p12 or .pfx file</source>
        <translation>请选择签名人的证书：.p12 或 .pfx 文件</translation>
    </message>
    <message>
        <source>Choose the file to write the signed document to</source>
        <translation>请选择签章后文档的保存文件</translation>
    </message>
</context>
<context>
    <name>TSignatureList</name>
    <message>
        <source>Status</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Field</source>
        <translation>域</translation>
    </message>
    <message>
        <source>Signer</source>
        <translation>签名人</translation>
    </message>
    <message>
        <source>Signed at</source>
        <translation>签名时间</translation>
    </message>
    <message>
        <source>Level</source>
        <translation>级别</translation>
    </message>
    <message>
        <source>Integrity</source>
        <translation>完整性</translation>
    </message>
    <message>
        <source>Modified after signing</source>
        <translation>签名后被修改</translation>
    </message>
    <message>
        <source>Signatures</source>
        <translation>签名</translation>
    </message>
    <message>
        <source>✔ Valid</source>
        <translation>✔ 有效</translation>
    </message>
    <message>
        <source>⚠ Valid, signer not trusted</source>
        <translation>⚠ 有效，签名人不受信任</translation>
    </message>
    <message>
        <source>✘ Modified after signing</source>
        <translation>✘ 签名后被修改</translation>
    </message>
    <message>
        <source>✘ Invalid</source>
        <translation>✘ 无效</translation>
    </message>
    <message>
        <source>%1 (time-stamped)</source>
        <translation>%1（时间戳）</translation>
    </message>
    <message>
        <source>Intact</source>
        <translation>完好</translation>
    </message>
    <message>
        <source>Broken</source>
        <translation>已损坏</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>Yes: %1</source>
        <translation>是：%1</translation>
    </message>
    <message>
        <source>Algorithm: %1</source>
        <translation>算法：%1</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>理由：%1</translation>
    </message>
    <message>
        <source>Location: %1</source>
        <translation>地点：%1</translation>
    </message>
    <message>
        <source>The signer&apos;s chain is trusted.</source>
        <translation>签名人的证书链受信任。</translation>
    </message>
    <message>
        <source>The signer&apos;s chain is not trusted: %1</source>
        <translation>签名人的证书链不受信任：%1</translation>
    </message>
    <message>
        <source>The certificate was not valid at signing time.</source>
        <translation>签名时证书不在有效期内。</translation>
    </message>
    <message>
        <source>Allowed since: %1</source>
        <translation>此后允许的更改：%1</translation>
    </message>
</context>
<context>
    <name>TSignaturesDialog</name>
    <message>
        <source>Signatures — %1</source>
        <translation>签名 — %1</translation>
    </message>
    <message>
        <source>Trust a CA Certificate…</source>
        <translation>信任 CA 证书…</translation>
    </message>
    <message>
        <source>%1 carries no signatures</source>
        <translation>%1 没有签名</translation>
    </message>
</context>
<context>
    <name>TStampDialog</name>
    <message>
        <source>Stamp a PDF — %1</source>
        <translation>盖章到 PDF — %1</translation>
    </message>
    <message>
        <source>%1 cannot be shown: it is not a readable PDF, or it is encrypted</source>
        <translation>无法显示 %1：它不是可读的 PDF，或已加密</translation>
    </message>
    <message>
        <source>of %1</source>
        <translation>共 %1 页</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>页</translation>
    </message>
    <message>
        <source>Where</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>At a point on the page (click the page)</source>
        <translation>盖在页面上某一点（点击页面）</translation>
    </message>
    <message>
        <source>Across pages (cross-page seal)</source>
        <translation>跨页（骑缝章）</translation>
    </message>
    <message>
        <source> mm</source>
        <translation> 毫米</translation>
    </message>
    <message>
        <source>°</source>
        <translation>°</translation>
    </message>
    <message>
        <source>From the left</source>
        <translation>距左边</translation>
    </message>
    <message>
        <source>From the top</source>
        <translation>距上边</translation>
    </message>
    <message>
        <source>Turned</source>
        <translation>旋转</translation>
    </message>
    <message>
        <source>First page</source>
        <translation>起始页</translation>
    </message>
    <message>
        <source>Last page</source>
        <translation>结束页</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>输出</translation>
    </message>
    <message>
        <source>-stamped</source>
        <translation>-已盖章</translation>
    </message>
    <message>
        <source>Output file</source>
        <translation>输出文件</translation>
    </message>
    <message>
        <source>Browse…</source>
        <translation>浏览…</translation>
    </message>
    <message>
        <source>Replace the original file</source>
        <translation>替换原文件</translation>
    </message>
    <message>
        <source>Stamp</source>
        <translation>盖章</translation>
    </message>
    <message>
        <source>Sign a PDF — %1</source>
        <translation>签章到 PDF — %1</translation>
    </message>
    <message>
        <source>Seals</source>
        <translation>印章</translation>
    </message>
    <message>
        <source>Seal</source>
        <translation>印章</translation>
    </message>
    <message>
        <source>This design</source>
        <translation>当前设计</translation>
    </message>
    <message>
        <source>Other Design…</source>
        <translation>其他设计…</translation>
    </message>
    <message>
        <source>Keep, Place Another</source>
        <translation>保留，再放一枚</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Save Plan…</source>
        <translation>保存方案…</translation>
    </message>
    <message>
        <source>-signed</source>
        <translation>-已签章</translation>
    </message>
    <message>
        <source>Sign</source>
        <translation>签章</translation>
    </message>
    <message>
        <source>%1: across pages %2-%3, %4 mm from the top</source>
        <translation>%1：跨第 %2-%3 页，距上边 %4 毫米</translation>
    </message>
    <message>
        <source>%1: page %2 at %3, %4 mm</source>
        <translation>%1：第 %2 页，位置 %3, %4 毫米</translation>
    </message>
</context>
<context>
    <name>TStudioProperties</name>
    <message>
        <source>(default)</source>
        <translation>（默认）</translation>
    </message>
    <message>
        <source>Ink colour</source>
        <translation>印泥颜色</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>预设</translation>
    </message>
    <message>
        <source>New from preset…</source>
        <translation>从预设新建…</translation>
    </message>
    <message>
        <source> mm</source>
        <translation> 毫米</translation>
    </message>
    <message>
        <source>°</source>
        <translation>°</translation>
    </message>
    <message>
        <source>Shape</source>
        <translation>形状</translation>
    </message>
    <message>
        <source>Round</source>
        <translation>圆形</translation>
    </message>
    <message>
        <source>Oval</source>
        <translation>椭圆</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>方形</translation>
    </message>
    <message>
        <source>shape</source>
        <translation>形状</translation>
    </message>
    <message>
        <source>width</source>
        <translation>宽度</translation>
    </message>
    <message>
        <source>height</source>
        <translation>高度</translation>
    </message>
    <message>
        <source>corner radius</source>
        <translation>圆角半径</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>宽度</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>高度</translation>
    </message>
    <message>
        <source>Corner radius</source>
        <translation>圆角半径</translation>
    </message>
    <message>
        <source>Diameter</source>
        <translation>直径</translation>
    </message>
    <message>
        <source>Border</source>
        <translation>边框</translation>
    </message>
    <message>
        <source>border width</source>
        <translation>边框宽度</translation>
    </message>
    <message>
        <source>inner ring gap</source>
        <translation>内圈间距</translation>
    </message>
    <message>
        <source>inner ring width</source>
        <translation>内圈宽度</translation>
    </message>
    <message>
        <source>none</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Ring width</source>
        <translation>外圈宽度</translation>
    </message>
    <message>
        <source>Inner ring gap</source>
        <translation>内圈间距</translation>
    </message>
    <message>
        <source>Inner ring width</source>
        <translation>内圈宽度</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>正文</translation>
    </message>
    <message>
        <source>title</source>
        <translation>正文</translation>
    </message>
    <message>
        <source>title face</source>
        <translation>正文字体</translation>
    </message>
    <message>
        <source>title height</source>
        <translation>正文高度</translation>
    </message>
    <message>
        <source>title width ratio</source>
        <translation>正文宽高比</translation>
    </message>
    <message>
        <source>title distance from the ring</source>
        <translation>正文距边</translation>
    </message>
    <message>
        <source>Spread automatically</source>
        <translation>自动排布</translation>
    </message>
    <message>
        <source>title arc</source>
        <translation>正文弧度</translation>
    </message>
    <message>
        <source>title arc start</source>
        <translation>正文起始角</translation>
    </message>
    <message>
        <source>title arc end</source>
        <translation>正文结束角</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>Face</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>Width ratio</source>
        <translation>宽高比</translation>
    </message>
    <message>
        <source>From ring</source>
        <translation>距边</translation>
    </message>
    <message>
        <source>Arc</source>
        <translation>弧度</translation>
    </message>
    <message>
        <source>Arc start</source>
        <translation>起始角</translation>
    </message>
    <message>
        <source>Arc end</source>
        <translation>结束角</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>编码</translation>
    </message>
    <message>
        <source>code</source>
        <translation>编码</translation>
    </message>
    <message>
        <source>code face</source>
        <translation>编码字体</translation>
    </message>
    <message>
        <source>code height</source>
        <translation>编码高度</translation>
    </message>
    <message>
        <source>code width ratio</source>
        <translation>编码宽高比</translation>
    </message>
    <message>
        <source>code span</source>
        <translation>编码跨度</translation>
    </message>
    <message>
        <source>code distance from the ring</source>
        <translation>编码距边</translation>
    </message>
    <message>
        <source>Span</source>
        <translation>跨度</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>红色</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>绿色</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>蓝色</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>紫色</translation>
    </message>
    <message>
        <source>Other…</source>
        <translation>其他…</translation>
    </message>
    <message>
        <source>ink</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Name seal</source>
        <translation>名章</translation>
    </message>
    <message>
        <source>name</source>
        <translation>姓名</translation>
    </message>
    <message>
        <source>name face</source>
        <translation>姓名字体</translation>
    </message>
    <message>
        <source>Add 之印 or 印</source>
        <translation>自动加“之印”或“印”</translation>
    </message>
    <message>
        <source>Cut out: white characters on ink (阴文)</source>
        <translation>阴文：红底白字</translation>
    </message>
    <message>
        <source>name style</source>
        <translation>姓名章样式</translation>
    </message>
    <message>
        <source>Style</source>
        <translation>样式</translation>
    </message>
    <message>
        <source>name suffix</source>
        <translation>姓名后缀</translation>
    </message>
    <message>
        <source>name margin</source>
        <translation>名章边距</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>姓名</translation>
    </message>
    <message>
        <source>Suffix</source>
        <translation>后缀</translation>
    </message>
    <message>
        <source>Own suffix</source>
        <translation>自定后缀</translation>
    </message>
    <message>
        <source>Margin</source>
        <translation>边距</translation>
    </message>
    <message>
        <source>Lines</source>
        <translation>文字行</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>上移</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>下移</translation>
    </message>
    <message>
        <source>line text</source>
        <translation>行文字</translation>
    </message>
    <message>
        <source>line face</source>
        <translation>行字体</translation>
    </message>
    <message>
        <source>line height</source>
        <translation>行高度</translation>
    </message>
    <message>
        <source>line width ratio</source>
        <translation>行宽高比</translation>
    </message>
    <message>
        <source>line offset</source>
        <translation>行位置</translation>
    </message>
    <message>
        <source>Below centre</source>
        <translation>中心下方</translation>
    </message>
    <message>
        <source>add line</source>
        <translation>添加文字行</translation>
    </message>
    <message>
        <source>remove line</source>
        <translation>删除文字行</translation>
    </message>
    <message>
        <source>reorder lines</source>
        <translation>调整行顺序</translation>
    </message>
    <message>
        <source>(empty line)</source>
        <translation>（空行）</translation>
    </message>
    <message>
        <source>Emblem picture</source>
        <translation>图案图片</translation>
    </message>
    <message>
        <source>Pictures (*.svg *.png)</source>
        <translation>图片 (*.svg *.png)</translation>
    </message>
    <message>
        <source>Emblem</source>
        <translation>图案</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>No emblem</source>
        <translation>无图案</translation>
    </message>
    <message>
        <source>From file…</source>
        <translation>从文件…</translation>
    </message>
    <message>
        <source>emblem size</source>
        <translation>图案尺寸</translation>
    </message>
    <message>
        <source>emblem offset</source>
        <translation>图案位置</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>尺寸</translation>
    </message>
    <message>
        <source>emblem</source>
        <translation>图案</translation>
    </message>
    <message>
        <source>Company seal</source>
        <translation>公司章</translation>
    </message>
    <message>
        <source>Contract seal</source>
        <translation>合同专用章</translation>
    </message>
    <message>
        <source>Finance seal</source>
        <translation>财务专用章</translation>
    </message>
    <message>
        <source>Invoice seal</source>
        <translation>发票专用章</translation>
    </message>
    <message>
        <source>Personal name seal</source>
        <translation>个人名章</translation>
    </message>
    <message>
        <source>Classic window&apos;s seal</source>
        <translation>经典窗口的印章</translation>
    </message>
    <message>
        <source>Aged look</source>
        <translation>做旧</translation>
    </message>
    <message>
        <source>New seed</source>
        <translation>新种子</translation>
    </message>
    <message>
        <source>Strength</source>
        <translation>强度</translation>
    </message>
    <message>
        <source>Seed</source>
        <translation>种子</translation>
    </message>
    <message>
        <source>aged strength</source>
        <translation>做旧强度</translation>
    </message>
    <message>
        <source>aged seed</source>
        <translation>做旧种子</translation>
    </message>
</context>
<context>
    <name>TStudioWindow</name>
    <message>
        <source>Seal designs (*.json)</source>
        <translation>印章设计 (*.json)</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>Open Design</source>
        <translation>打开设计</translation>
    </message>
    <message>
        <source>Save Design</source>
        <translation>保存设计</translation>
    </message>
    <message>
        <source>seal</source>
        <translation>印章</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>%1 files (*.%2)</source>
        <translation>%1 文件 (*.%2)</translation>
    </message>
    <message>
        <source>Exported %1</source>
        <translation>已导出 %1</translation>
    </message>
    <message>
        <source>The seal is on the clipboard.</source>
        <translation>印章已复制到剪贴板。</translation>
    </message>
    <message>
        <source>The printer could not be started</source>
        <translation>无法启动打印机</translation>
    </message>
    <message>
        <source>Print Seal</source>
        <translation>打印印章</translation>
    </message>
    <message>
        <source>About Sigilcraft Studio</source>
        <translation>关于 Sigilcraft 工作室</translation>
    </message>
    <message>
        <source>&lt;p&gt;&lt;b&gt;Sigilcraft Studio&lt;/b&gt; %1&lt;/p&gt;&lt;p&gt;Designs ink seals in millimetres: round, oval and square seals, printed, pasted and stamped at their true size.&lt;/p&gt;</source>
        <translation>&lt;p&gt;&lt;b&gt;Sigilcraft 工作室&lt;/b&gt; %1&lt;/p&gt;&lt;p&gt;以毫米设计印章：圆形、椭圆和方形印章，按实际尺寸打印、粘贴和盖章。&lt;/p&gt;</translation>
    </message>
    <message>
        <source>The design has changes that are not saved.</source>
        <translation>设计有尚未保存的更改。</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>预览</translation>
    </message>
    <message>
        <source>Properties</source>
        <translation>属性</translation>
    </message>
    <message>
        <source>%1%</source>
        <translation>%1%</translation>
    </message>
    <message>
        <source>&amp;Open…</source>
        <translation>打开(&amp;O)…</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>保存(&amp;S)</translation>
    </message>
    <message>
        <source>Save &amp;As…</source>
        <translation>另存为(&amp;A)…</translation>
    </message>
    <message>
        <source>Export &amp;PNG…</source>
        <translation>导出 PNG(&amp;P)…</translation>
    </message>
    <message>
        <source>Export &amp;GIF…</source>
        <translation>导出 GIF(&amp;G)…</translation>
    </message>
    <message>
        <source>&amp;Print…</source>
        <translation>打印(&amp;P)…</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>退出(&amp;Q)</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>撤销(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>重做(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Copy seal</source>
        <translation>复制印章(&amp;C)</translation>
    </message>
    <message>
        <source>Zoom &amp;In</source>
        <translation>放大(&amp;I)</translation>
    </message>
    <message>
        <source>Zoom &amp;Out</source>
        <translation>缩小(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Fit in Window</source>
        <translation>适合窗口(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;True Size</source>
        <translation>实际尺寸(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Rulers</source>
        <translation>标尺(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Checkerboard Ground</source>
        <translation>棋盘格背景(&amp;C)</translation>
    </message>
    <message>
        <source>C&amp;alibrate True Size…</source>
        <translation>校准实际尺寸(&amp;A)…</translation>
    </message>
    <message>
        <source>&amp;About Sigilcraft Studio</source>
        <translation>关于 Sigilcraft 工作室(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>文件(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;New from Preset</source>
        <translation>从预设新建(&amp;N)</translation>
    </message>
    <message>
        <source>Open &amp;Recent</source>
        <translation>最近打开(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Export</source>
        <translation>导出(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>编辑(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>视图(&amp;V)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>帮助(&amp;H)</translation>
    </message>
    <message>
        <source>About &amp;Qt</source>
        <translation>关于 Qt(&amp;Q)</translation>
    </message>
    <message>
        <source>Change %1</source>
        <translation>修改%1</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>未命名</translation>
    </message>
    <message>
        <source>%1[*] — Sigilcraft Studio</source>
        <translation>%1[*] — Sigilcraft 工作室</translation>
    </message>
    <message>
        <source>Stamp a PDF</source>
        <translation>盖章到 PDF</translation>
    </message>
    <message>
        <source>PDF documents (*.pdf)</source>
        <translation>PDF 文档 (*.pdf)</translation>
    </message>
    <message>
        <source>Stamped PDF</source>
        <translation>已盖章的 PDF</translation>
    </message>
    <message>
        <source>Stamped %1</source>
        <translation>已盖章 %1</translation>
    </message>
    <message>
        <source>Export &amp;SVG…</source>
        <translation>导出 SVG(&amp;S)…</translation>
    </message>
    <message>
        <source>Export P&amp;DF…</source>
        <translation>导出 PDF(&amp;D)…</translation>
    </message>
    <message>
        <source>S&amp;tamp a PDF…</source>
        <translation>盖章到 PDF(&amp;T)…</translation>
    </message>
    <message>
        <source>Seals from a Table</source>
        <translation>从表格批量制章</translation>
    </message>
    <message>
        <source>Folder for the seals</source>
        <translation>印章的保存文件夹</translation>
    </message>
    <message>
        <source>A seal&apos;s design</source>
        <translation>印章设计</translation>
    </message>
    <message>
        <source>Stamping plan</source>
        <translation>盖章方案</translation>
    </message>
    <message>
        <source>Stamping plans (*.json)</source>
        <translation>盖章方案 (*.json)</translation>
    </message>
    <message>
        <source>Sign a PDF</source>
        <translation>签章到 PDF</translation>
    </message>
    <message>
        <source>Signed PDF</source>
        <translation>已签章的 PDF</translation>
    </message>
    <message>
        <source>Signed %1</source>
        <translation>已签章 %1</translation>
    </message>
    <message>
        <source>Signatures of a PDF</source>
        <translation>PDF 的签名</translation>
    </message>
    <message>
        <source>A CA certificate to trust</source>
        <translation>要信任的 CA 证书</translation>
    </message>
    <message>
        <source>PEM certificates (*.pem *.crt *.cer)</source>
        <translation>PEM 证书 (*.pem *.crt *.cer)</translation>
    </message>
    <message>
        <source>Si&amp;gn a PDF…</source>
        <translation>签章到 PDF(&amp;G)…</translation>
    </message>
    <message>
        <source>Signatures of a PD&amp;F…</source>
        <translation>PDF 的签名(&amp;F)…</translation>
    </message>
    <message>
        <source>&amp;Batch from a Table…</source>
        <translation>从表格批量制章(&amp;B)…</translation>
    </message>
    <message>
        <source>Emblem from %1</source>
        <translation>来自 %1 的图案</translation>
    </message>
    <message>
        <source>Tables (*.csv *.tsv *.txt);;Workbooks, to be saved as CSV first (*.xlsx *.xls *.ods)</source>
        <translation>表格 (*.csv *.tsv *.txt);;工作簿，须先另存为 CSV (*.xlsx *.xls *.ods)</translation>
    </message>
    <message>
        <source>The last design did not load (%1); it is kept in the settings as %2 and a preset is shown.</source>
        <translation>上次的设计未能载入（%1）；已在设置中保存为 %2，现显示一个预设。</translation>
    </message>
    <message>
        <source>Export &amp;JPEG…</source>
        <translation>导出 JPEG(&amp;J)…</translation>
    </message>
    <message>
        <source>The setting %1 = %2 is outside %3 to %4; it is kept as %5 and the default is used.</source>
        <translation>设置 %1 = %2 超出 %3 到 %4 的范围；已保存为 %5，改用默认值。</translation>
    </message>
    <message>
        <source>; </source>
        <comment>between messages</comment>
        <translation>；</translation>
    </message>
</context>
</TS>
